// Robot sight that costs life, the sight walk of the level tree, and the shot.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/keytable.h"
#include "sim/combat.h"
#include "sim/motion.h"
#include "simworld.h"
#include "support/casename.h"
#include "world/bsp.h"

namespace {

using fixture::operator<<;   // cases print as their names

// A wall along y = 100 from x = 0 to 100 between the player at (50, 50) and
// a robot at (50, 150), once facing the player and once facing the robot.
constexpr const char* wallFacingPlayer = "0 100 100 100 0 -1 0 0\nN\nN\n";
constexpr const char* wallFacingRobot = "0 100 100 100 0 1 0 0\nN\nN\n";

using CombatTest = SimWorld;

// ---- The sight walk ----

struct SightCase {
    const char* name;
    const char* level;
    double robotX, robotY;
    int32_t clear;
};

const SightCase sightCases[] = {
    {"NoLevel", "N\n", 50, 150, 1},
    {"WallFacingThePlayer", wallFacingPlayer, 50, 150, 0},
    {"WallFacingTheRobot", wallFacingRobot, 50, 150, 0},
    {"PastTheWallsEnd", wallFacingPlayer, 200, 150, 1},
    {"BothOnOneSide", wallFacingPlayer, 50, 90, 1},
    // A wall end on the sight line counts as on its non-positive side.
    {"EndOnTheLineOtherEndPositive", "50 100 100 100 0 -1 0 0\nN\nN\n", 50, 150, 0},
    {"EndOnTheLineOtherEndNegative", "0 100 50 100 0 -1 0 0\nN\nN\n", 50, 150, 1},
    // The root's wall lies aside; the blocking wall is in its front or its back half.
    {"BlockedInTheFrontHalf", "200 100 300 100 0 -1 0 0\n0 80 100 80 0 -1 0 0\nN\nN\nN\n", 50, 150, 0},
    {"BlockedInTheBackHalf", "200 100 300 100 0 -1 0 0\nN\n0 120 100 120 0 -1 0 0\nN\nN\n", 50, 150, 0},
    {"BothHalvesMiss", "200 100 300 100 0 -1 0 0\n60 80 100 80 0 -1 0 0\nN\nN\n0 120 40 120 0 -1 0 0\nN\nN\n",
     50, 150, 1},
};

class SightWalkTest : public SimWorld, public ::testing::WithParamInterface<SightCase> {};

TEST_P(SightWalkTest, FromTheRobotsCentre)
{
    const SightCase& c = GetParam();
    useLevel(c.level);
    const Point2 target = {c.robotX, c.robotY};
    const Point2 direction = {player.x - c.robotX, player.y - c.robotY};
    EXPECT_EQ(hasLineOfSight(gameState.bspRoot, target, direction), c.clear);
}

INSTANTIATE_TEST_SUITE_P(Walls, SightWalkTest, ::testing::ValuesIn(sightCases), fixture::CaseName());

// The walk as written out: nested calls for the front half of every crossed line.
int32_t nestedWalk(const BspNode* node, Point2 t, Point2 d)
{
    while (node != nullptr) {
        const bool sP = node->nx * player.x + node->ny * player.y - node->lineOffset > 0;
        const bool sT = node->nx * t.x + node->ny * t.y - node->lineOffset > 0;
        if (sP && sT) {
            node = node->front;
        } else if (!sP && !sT) {
            node = node->back;
        } else {
            const bool e1 = (node->y1 - t.y) * d.x - (node->x1 - t.x) * d.y > 0;
            const bool e2 = (node->y2 - t.y) * d.x - (node->x2 - t.x) * d.y > 0;
            if (e1 != e2 || nestedWalk(node->front, t, d) == 0)
                return 0;
            node = node->back;
        }
    }
    return 1;
}

// The shipped level and the classic one.
const char* const shippedLevels[] = {SKELETON_DATA_DIR "/test.bsp",
                                     SKELETON_SOURCE_DIR "/tests/fixtures/classic/test.bsp"};

// The level tree of a level file, or null when it cannot be read.
BspNode* readLevelFile(const char* path)
{
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr)
        return nullptr;
    BspNode* root = nullptr;
    std::string error;
    const bool read = readBspStream(file, "test.bsp", &root, &error);
    std::fclose(file);
    EXPECT_TRUE(read) << path << ": " << error;
    return read ? root : nullptr;
}

// Sight between random points of the shipped level, and of the classic one,
// as the nested walk finds it.
TEST_F(CombatTest, SightAcrossWholeLevelsAsTheNestedWalk)
{
    for (const char* path : shippedLevels) {
        BspNode* root = readLevelFile(path);
        ASSERT_NE(root, nullptr) << path;
        std::mt19937 random(31);
        std::uniform_real_distribution<double> x(-400, 1700), y(-100, 900);
        int32_t clear = 0;
        for (int32_t round = 0; round < 20000; ++round) {
            player.x = x(random);
            player.y = y(random);
            const Point2 target = {x(random), y(random)};
            const Point2 direction = {player.x - target.x, player.y - target.y};
            const int32_t expected = nestedWalk(root, target, direction);
            ASSERT_EQ(hasLineOfSight(root, target, direction), expected) << path << " round " << round;
            clear += expected;
        }
        EXPECT_GT(clear, 500) << path;
        EXPECT_LT(clear, 19500) << path;
        freeBspTree(root);
    }
}

// A crowd's sight counted frame by frame, robot by robot as its own walk
// finds it: more robots than anything gathers at once, on both shipped
// levels in turn. Robots and player mostly step a little, so that the wall
// that hid a robot in one frame is tried first in the next, and now and then
// jump or find the other level in place, so that what was learnt is wrong.
TEST_F(CombatTest, SightOfACrowdAsEachRobotsOwnWalk)
{
    std::vector<BspNode*> levels;
    for (const char* path : shippedLevels) {
        levels.push_back(readLevelFile(path));
        ASSERT_NE(levels.back(), nullptr) << path;
    }
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(-400, 1700), y(-100, 900), step(-2, 2);
    std::vector<Robot*> crowd;
    for (int32_t i = 0; i < 150; ++i)
        crowd.push_back(addRobot(x(random), y(random)));
    int32_t inSight = 0;
    for (int32_t round = 0; round < 400; ++round) {
        gameState.bspRoot = levels[round / 8 % 2];
        const bool jump = round % 4 == 0;
        player.x = jump ? x(random) : player.x + step(random);
        player.y = jump ? y(random) : player.y + step(random);
        for (Robot* robot : crowd) {
            robot->x = jump ? x(random) : robot->x + step(random);
            robot->y = jump ? y(random) : robot->y + step(random);
            robot->sightCount = 0;
        }
        updateRobotSight();
        for (Robot* robot : crowd) {
            const int32_t expected = hasLineOfSight(gameState.bspRoot, {robot->x, robot->y},
                                                    {player.x - robot->x, player.y - robot->y});
            ASSERT_EQ(robot->sightCount, expected) << "round " << round;
            inSight += expected;
        }
    }
    EXPECT_GT(inSight, 2000);
    EXPECT_LT(inSight, 58000);
    gameState.bspRoot = nullptr;
    for (BspNode* root : levels)
        freeBspTree(root);
}

// A tree that is no BSP tree: the root's back half holds a wall on its front
// side. The wall that hid the robot while its line lay between robot and
// player is tried first in the next frame, but the walk no longer goes to
// that half once both stand in front of the root: the robot is in sight.
TEST_F(CombatTest, AWallTheWalkNoLongerReachesHidesNothing)
{
    useLevel("1000 0 1100 0 0 1 0 0\nN\n0 -50 100 60 -110 100 0 0\nN\nN\n");
    placePlayer(50, 10, 0);
    Robot* robot = addRobot(50, -100);
    updateRobotSight();
    EXPECT_EQ(robot->sightCount, 0);
    robot->y = 2;
    updateRobotSight();
    EXPECT_EQ(robot->sightCount, 1);
    EXPECT_EQ(
        hasLineOfSight(gameState.bspRoot, {robot->x, robot->y}, {player.x - robot->x, player.y - robot->y}),
        1);
}

// A chain of crossed lines deeper than any level the reader takes: every
// wall misses the sight line, the blocking wall waits at the very end.
TEST_F(CombatTest, SightThroughATreeDeeperThanTheReaderTakes)
{
    const int32_t depth = maxBspDepth + 50;
    std::vector<BspNode> chain(depth + 1);
    for (int32_t i = 0; i < depth; ++i) {
        // Vertical lines x = i / 100 between the player at x = -1 and the
        // target at x = 1000, walls far above the sight line (y = 0).
        BspNode& n = chain[i];
        n.x1 = n.x2 = i / 100.0;
        n.y1 = 500;
        n.y2 = 600;
        n.nx = -1;
        n.ny = 0;
        n.lineOffset = -n.x1;
        n.front = i + 1 < depth ? &chain[i + 1] : nullptr;
        n.back = &chain[depth];   // the blocking wall: crossed, and spanning y = 0
    }
    BspNode& block = chain[depth];
    block.x1 = block.x2 = 999;
    block.y1 = -10;
    block.y2 = 10;
    block.nx = -1;
    block.lineOffset = -999;
    player.x = -1;
    player.y = 0;
    const Point2 target = {1000, 0};
    const Point2 direction = {-1001, 0};
    EXPECT_EQ(hasLineOfSight(&chain[0], target, direction), 0);
    // A crowd at the target, one beside it that the blocking wall misses.
    gameState.bspRoot = &chain[0];
    std::vector<Robot*> crowd;
    for (int32_t i = 0; i < 70; ++i)
        crowd.push_back(addRobot(1000, i == 69 ? 20 : 0));
    updateRobotSight();
    for (Robot* robot : crowd)
        EXPECT_EQ(robot->sightCount, robot->y == 0 ? 0 : 1);
    for (int32_t i = 0; i < depth; ++i)
        chain[i].back = nullptr;
    EXPECT_EQ(hasLineOfSight(&chain[0], target, direction), 1);
    updateRobotSight();
    for (Robot* robot : crowd)
        EXPECT_EQ(robot->sightCount, robot->y == 0 ? 1 : 2);
    gameState.bspRoot = nullptr;
}

// ---- Sight over frames ----

struct FramesCase {
    const char* name;
    int32_t godMode;
    std::vector<int32_t> inSight;      // per frame
    std::vector<int32_t> life;         // after each frame
    std::vector<int32_t> sightCount;   // after each frame
};

const FramesCase framesCases[] = {
    {"EveryFourthFrameCosts",
     0,
     {1, 1, 1, 1, 1, 1, 1, 1},
     {100, 100, 100, 99, 99, 99, 99, 98},
     {1, 2, 3, 0, 1, 2, 3, 0}},
    {"GapRestartsTheCount",
     0,
     {1, 1, 1, 0, 1, 1, 1, 1},
     {100, 100, 100, 100, 100, 100, 100, 99},
     {1, 2, 3, 0, 1, 2, 3, 0}},
    {"GodModeCountsButKeepsLife",
     1,
     {1, 1, 1, 1, 1, 1, 1, 1},
     {100, 100, 100, 100, 100, 100, 100, 100},
     {1, 2, 3, 0, 1, 2, 3, 0}},
};

class SightFramesTest : public SimWorld, public ::testing::WithParamInterface<FramesCase> {};

TEST_P(SightFramesTest, OneRobot)
{
    const FramesCase& c = GetParam();
    BspNode* wall = useLevel(wallFacingPlayer);
    gameState.godMode = c.godMode;
    Robot* robot = addRobot(50, 150);
    for (size_t frame = 0; frame < c.inSight.size(); ++frame) {
        gameState.bspRoot = c.inSight[frame] != 0 ? nullptr : wall;
        updateRobotSight();
        EXPECT_EQ(player.life, c.life[frame]) << "frame " << frame + 1;
        EXPECT_EQ(robot->sightCount, c.sightCount[frame]) << "frame " << frame + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, SightFramesTest, ::testing::ValuesIn(framesCases), fixture::CaseName());

TEST_F(CombatTest, TwoRobotsStrikeInOneFrameBelowZero)
{
    player.life = 1;
    addRobot(50, 150);
    addRobot(-30, 10);
    for (int32_t frame = 0; frame < 4; ++frame)
        updateRobotSight();
    EXPECT_EQ(player.life, -1);
}

TEST_F(CombatTest, RobotsDoNotBlockSight)
{
    Robot* far = addRobot(50, 150);
    Robot* near = addRobot(50, 100);
    updateRobotSight();
    EXPECT_EQ(far->sightCount, 1);
    EXPECT_EQ(near->sightCount, 1);
}

// ---- The shot ----

struct ShotCase {
    const char* name;
    const char* level;
    double playerX, playerY;
    double robotX, robotY;
    bool destroyed;
};

// Heading 0 looks along +y. From (0, 0) a robot at (+-4, 2) lies exactly 4
// beside the firing line; from (50, 50) one at (53, 50) lies exactly abeam.
const ShotCase shotCases[] = {
    {"ExactlyRadiusRight", "N\n", 0, 0, 4, 2, true},
    {"ExactlyRadiusLeft", "N\n", 0, 0, -4, 2, true},
    {"JustBeyondRight", "N\n", 0, 0, 4.0001, 2, false},
    {"JustBeyondLeft", "N\n", 0, 0, -4.0001, 2, false},
    {"OnTheLine", "N\n", 50, 50, 50, 100, true},
    {"UnlimitedRange", "N\n", 50, 50, 50, 100000, true},
    {"Abeam", "N\n", 50, 50, 53, 50, false},
    {"Behind", "N\n", 50, 50, 50, 40, false},
    {"BehindAWall", wallFacingPlayer, 50, 50, 50, 150, false},
    {"BehindAWallFacingAway", wallFacingRobot, 50, 50, 50, 150, false},
    {"InFrontOfAWall", wallFacingPlayer, 50, 50, 50, 90, true},
};

class ShotTest : public SimWorld, public ::testing::WithParamInterface<ShotCase> {};

TEST_P(ShotTest, OneRobot)
{
    const ShotCase& c = GetParam();
    useLevel(c.level);
    placePlayer(c.playerX, c.playerY, 0);
    Robot* robot = addRobot(c.robotX, c.robotY);
    holdKeys({keySpace});
    EXPECT_EQ(gameState.robotList, c.destroyed ? nullptr : robot);
    EXPECT_EQ(gameState.robotsLeft, c.destroyed ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(FiringLine, ShotTest, ::testing::ValuesIn(shotCases), fixture::CaseName());

struct NearestPointCase {
    const char* name;
    const char* level;
    bool destroyed;
};

// A robot at (53, 150), 3 right of the firing line x = 50. The sight line to
// its centre crosses y = 100 at x = 51.5, the firing line at x = 50.
const NearestPointCase nearestPointCases[] = {
    {"CentreHiddenLineClear", "51 100 60 100 0 -1 0 0\nN\nN\n", true},
    {"CentreClearLineHidden", "45 100 51 100 0 -1 0 0\nN\nN\n", false},
};

class NearestPointTest : public SimWorld, public ::testing::WithParamInterface<NearestPointCase> {};

TEST_P(NearestPointTest, WallNearTheFiringLine)
{
    const NearestPointCase& c = GetParam();
    useLevel(c.level);
    Robot* robot = addRobot(53, 150);
    const Point2 toPlayer = {player.x - robot->x, player.y - robot->y};
    ASSERT_EQ(hasLineOfSight(gameState.bspRoot, {robot->x, robot->y}, toPlayer), c.destroyed ? 0 : 1);
    holdKeys({keySpace});
    EXPECT_EQ(gameState.robotList, c.destroyed ? nullptr : robot);
}

INSTANTIATE_TEST_SUITE_P(Walls, NearestPointTest, ::testing::ValuesIn(nearestPointCases),
                         fixture::CaseName());

TEST_F(CombatTest, OneShotDestroysEveryRobotInLine)
{
    addRobot(50, 100);
    addRobot(50, 150);
    holdKeys({keySpace});
    EXPECT_EQ(gameState.robotList, nullptr);
    EXPECT_EQ(gameState.robotsLeft, 0);
}

TEST_F(CombatTest, UnlinkingKeepsTheRestOfTheList)
{
    // The list runs e, d, c, b, a; a, c and d stand on the firing line.
    Robot* a = addRobot(50, 100);
    Robot* b = addRobot(80, 100);
    Robot* c = addRobot(50, 150);
    Robot* d = addRobot(50, 200);
    Robot* e = addRobot(90, 100);
    holdKeys({keySpace});
    EXPECT_EQ(gameState.robotsLeft, 2);
    EXPECT_EQ(gameState.robotList, e);
    EXPECT_EQ(e->nextRobot, b);
    EXPECT_EQ(b->nextRobot, nullptr);
    // A destroyed robot keeps its own link; the pass went on through it.
    EXPECT_EQ(d->nextRobot, c);
    EXPECT_EQ(c->nextRobot, b);
    EXPECT_EQ(a->nextRobot, nullptr);
}

TEST_F(CombatTest, DestroyedRobotIsNoLongerMovedOrCounted)
{
    Robot* robot = addRobot(50, 100);
    holdKeys({keySpace});
    ASSERT_EQ(gameState.robotList, nullptr);
    for (int32_t frame = 0; frame < 4; ++frame)
        updateRobotSight();
    EXPECT_EQ(robot->sightCount, 0);
    EXPECT_EQ(player.life, 100);
}

}   // namespace
