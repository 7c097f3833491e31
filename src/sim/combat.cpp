// Robot sight that costs life, and the player's shot.
#include "sim/combat.h"

#include "records/bspnode.h"
#include "records/robot.h"
#include "records/state.h"

namespace {

// Frames in sight that cost the player one life point.
constexpr int32_t sightFramesPerHit = 4;

// Strictly in front of the node's line; a point on the line is behind.
bool inFront(const BspNode& node, double x, double y)
{
    return node.nx * x + node.ny * y - node.lineOffset > 0;
}

// Whether the wall end point (x, y) lies on the positive side of the sight line.
bool rightOfSight(double x, double y, Point2 target, Point2 direction)
{
    return (y - target.y) * direction.x - (x - target.x) * direction.y > 0;
}

// The wall of a node whose line the segment crosses: does it cross the sight
// line too, its two end points lying on different sides of it?
bool crossesWall(const BspNode& node, Point2 target, Point2 direction)
{
    return rightOfSight(node.x1, node.y1, target, direction) !=
           rightOfSight(node.x2, node.y2, target, direction);
}

// Halves of crossed lines waiting to be searched, at most.
constexpr int32_t waitingCapacity = 4096;

// Cuts robot out of the list; previous is the kept robot before it, or null.
// The robot's own nextRobot stays, so a walk can go on through it.
void unlinkRobot(Robot* previous, Robot* robot)
{
    if (previous == nullptr)
        gameState.robotList = robot->nextRobot;
    else
        previous->nextRobot = robot->nextRobot;
}

// Whether the firing line crosses the robot's body ahead of the player with
// no wall in between. Which side of a wall counts is decided at the point of
// the line nearest the robot's centre, not at the centre.
bool shotHits(const Robot& robot, Point2 forward, double k)
{
    const double d = forward.y * robot.x - forward.x * robot.y - k;   // positive right of the view
    if (d > robot.radius || d < -robot.radius)
        return false;
    if (forward.x * robot.x + forward.y * robot.y - player.forwardOffset <= 0)
        return false;
    const Point2 nearest = {robot.x - d * forward.y, robot.y + d * forward.x};
    return hasLineOfSight(gameState.bspRoot, nearest, forward) != 0;
}

// The walk as nested calls: the near half of a crossed line by a call of
// its own, then the far half.
int32_t searchNested(const BspNode* node, Point2 target, Point2 direction)
{
    while (node != nullptr) {
        const bool playerFront = inFront(*node, player.x, player.y);
        const bool targetFront = inFront(*node, target.x, target.y);
        const BspNode* near = playerFront ? node->front : node->back;
        if (playerFront == targetFront) {
            node = near;
            continue;
        }
        if (crossesWall(*node, target, direction) || searchNested(near, target, direction) == 0)
            return 0;
        node = playerFront ? node->back : node->front;
    }
    return 1;
}

}   // namespace

namespace {

// A way down the tree from the root: a bit a level, 1 where it goes to the
// front half; a length of -1 when it is too long to keep.
struct Way {
    uint64_t bits = 0;
    int32_t length = 0;

    Way child(bool front) const
    {
        if (length < 0 || length >= 64)
            return {0, -1};
        return {bits | (front ? uint64_t{1} << length : 0), length + 1};
    }
};

// A way as the walk carries it down, a step a node without a test: past 64
// levels its bits mean nothing and it stands for no way at all.
struct WalkWay {
    uint64_t bits = 0;
    int32_t length = 0;

    static WalkWay of(Way way) { return {way.bits, way.length < 0 ? 65 : way.length}; }
    WalkWay child(bool front) const { return {bits | uint64_t{front} << (length & 63), length + 1}; }
    Way way() const { return length > 64 ? Way{0, -1} : Way{bits, length}; }
};

// The walk of hasLineOfSight from node, which lies at the end of start; when
// Record is set, blocker receives the way to the wall that crosses the
// segment (a length of -1 if it is not known).
template <bool Record>
int32_t walkTree(const BspNode* node, Way start, Point2 target, Point2 direction, Way* blocker)
{
    static const BspNode* waiting[waitingCapacity];
    static WalkWay waitingWays[Record ? waitingCapacity : 1];
    WalkWay way = WalkWay::of(start);
    int32_t waitingCount = 0;
    const double px = player.x;
    const double py = player.y;
    for (;;) {
        while (node != nullptr) {
            const bool playerFront = inFront(*node, px, py);
            const bool targetFront = inFront(*node, target.x, target.y);
            const BspNode* near = playerFront ? node->front : node->back;
            if (playerFront == targetFront) {
                node = near;
                if constexpr (Record)
                    way = way.child(playerFront);
                continue;
            }
            // The segment crosses this line: does it cross the wall on it?
            if (crossesWall(*node, target, direction)) {
                if constexpr (Record)
                    *blocker = way.way();
                return 0;
            }
            const BspNode* far = playerFront ? node->back : node->front;
            if (far != nullptr) {
                if (waitingCount == waitingCapacity) {
                    // A path this deep: the near half by a nested walk,
                    // then on with the far one.
                    if (searchNested(near, target, direction) == 0) {
                        if constexpr (Record)
                            *blocker = {0, -1};
                        return 0;
                    }
                    node = far;
                    if constexpr (Record)
                        way = way.child(!playerFront);
                    continue;
                }
                if constexpr (Record)
                    waitingWays[waitingCount] = way.child(!playerFront);
                waiting[waitingCount++] = far;
            }
            node = near;
            if constexpr (Record)
                way = way.child(playerFront);
        }
        if (waitingCount == 0)
            return 1;
        --waitingCount;
        node = waiting[waitingCount];
        if constexpr (Record)
            way = waitingWays[waitingCount];
    }
}

}   // namespace

// Walls block from both sides. Where the segment lies in one half of a line
// only that half is searched; otherwise both, and the result is the same in
// whichever order: the half on the player's side goes first, because there a
// blocking wall is found soonest. The halves still to search wait on a stack
// of their own rather than in nested calls: the same nodes, without a call
// per crossing. Each waiting half hangs off a different node of the path
// from the root; should the path ever hold more than the stack, the rest of
// it is searched by nested calls.
int32_t hasLineOfSight(const BspNode* node, Point2 target, Point2 direction)
{
    return walkTree<false>(node, Way{}, target, direction, nullptr);
}

namespace {

// The player's own path down the tree: at each node, the half the player is
// in. A robot on the player's side of every line on it is searched by
// following it, without looking at the player again; the walk proper starts
// at the first line between them, as it would from the root.
struct PlayerPath {
    static constexpr int32_t capacity = 64;
    const BspNode* nodes[capacity];
    bool front[capacity];
    Way ways[capacity + 1];   // ways[i]: the way from the root to nodes[i]; ways[length] past the last
    int32_t length = 0;
    const BspNode* beyond = nullptr;   // where the path goes on past its capacity, or null
};

void findPlayerPath(PlayerPath& path)
{
    const BspNode* node = gameState.bspRoot;
    path.length = 0;
    path.ways[0] = Way{};
    while (node != nullptr && path.length < PlayerPath::capacity) {
        const bool front = inFront(*node, player.x, player.y);
        path.nodes[path.length] = node;
        path.front[path.length] = front;
        path.ways[path.length + 1] = path.ways[path.length].child(front);
        ++path.length;
        node = front ? node->front : node->back;
    }
    path.beyond = node;
}

// The walk from the root, for a robot: along the player's path as far as
// the robot is on the player's side, then the walk proper; blocker gets the
// way to the wall that hides the robot, if one does.
int32_t sightAlongPath(const PlayerPath& path, Point2 target, Point2 direction, Way* blocker)
{
    for (int32_t i = 0; i < path.length; ++i) {
        const BspNode* node = path.nodes[i];
        if (inFront(*node, target.x, target.y) != path.front[i])
            return walkTree<true>(node, path.ways[i], target, direction, blocker);
    }
    return path.beyond == nullptr
               ? 1
               : walkTree<true>(path.beyond, path.ways[path.length], target, direction, blocker);
}

// What one node on a way down the tree tells: the robot is hidden there, the
// way proves nothing, or it goes on to the next node.
enum class WayStep { hidden, unproven, onward };

// The node at the given level of the way, with the player's side of its line.
WayStep stepOnTheWay(const BspNode*& node, bool playerFront, int32_t level, Way way, Point2 target,
                     Point2 direction)
{
    const bool targetFront = inFront(*node, target.x, target.y);
    // A node the walk reaches whose line lies between robot and player,
    // and whose wall crosses the sight line: hidden.
    if (playerFront != targetFront && crossesWall(*node, target, direction))
        return WayStep::hidden;
    if (level == way.length)
        return WayStep::unproven;
    const bool front = (way.bits >> level & 1) != 0;
    // On one side of a line the walk goes to that half only.
    if (playerFront == targetFront && front != playerFront)
        return WayStep::unproven;
    node = front ? node->front : node->back;
    return WayStep::onward;
}

// Whether the way leads, as the walk from the root goes, to a wall that
// crosses the segment: then the robot is hidden. Every node on the way is
// taken from the tree as it is now: a way that no longer fits it proves
// nothing. The player's side of a node on its own path is known already;
// once off that path, the way never comes back to it.
bool hiddenOnTheWay(const PlayerPath& path, Way way, Point2 target, Point2 direction)
{
    const BspNode* node = gameState.bspRoot;
    int32_t level = 0;
    for (; node != nullptr && level < path.length && path.nodes[level] == node; ++level) {
        const WayStep step = stepOnTheWay(node, path.front[level], level, way, target, direction);
        if (step != WayStep::onward)
            return step == WayStep::hidden;
    }
    for (; node != nullptr; ++level) {
        const WayStep step =
            stepOnTheWay(node, inFront(*node, player.x, player.y), level, way, target, direction);
        if (step != WayStep::onward)
            return step == WayStep::hidden;
    }
    return false;
}

}   // namespace

// Robots and walls barely move from one frame to the next: the wall that hid
// a robot is tried first, from the root, then the whole walk.
void updateRobotSight()
{
    static PlayerPath path;
    findPlayerPath(path);
    for (Robot* robot = gameState.robotList; robot != nullptr; robot = robot->nextRobot) {
        const Point2 centre = {robot->x, robot->y};
        const Point2 toPlayer = {player.x - robot->x, player.y - robot->y};
        bool hidden = robot->sightWayLength >= 0 &&
                      hiddenOnTheWay(path, {robot->sightWay, robot->sightWayLength}, centre, toPlayer);
        if (!hidden) {
            Way blocker{0, -1};
            hidden = sightAlongPath(path, centre, toPlayer, &blocker) == 0;
            robot->sightWay = blocker.bits;
            robot->sightWayLength = hidden ? blocker.length : -1;
        }
        if (hidden) {
            robot->sightCount = 0;
            continue;
        }
        robot->sightCount += 1;
        if (robot->sightCount >= sightFramesPerHit) {
            // Life is not held at 0: several robots may strike in one frame.
            if (gameState.godMode == 0)
                player.life -= 1;
            robot->sightCount = 0;
        }
    }
}

// One shot destroys every robot it hits; its range is unlimited.
void fireShot()
{
    const Point2 forward = {angleTables.forwardX[player.heading], angleTables.forwardY[player.heading]};
    const double k = forward.y * player.x - forward.x * player.y;
    Robot* previous = nullptr;
    for (Robot* robot = gameState.robotList; robot != nullptr; robot = robot->nextRobot) {
        if (!shotHits(*robot, forward, k)) {
            previous = robot;
            continue;
        }
        gameState.robotsLeft -= 1;
        unlinkRobot(previous, robot);
    }
}
