// Every level we ship (the default in data/, the folders of data/levels/) and
// the classic test level: rebuilt from their sources, closed, with a safe
// start and robots that can be reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <queue>

#include "levelcheck.h"
#include "plan.h"
#include "rings.h"
#include "tree.h"

namespace {

// Least distance from a wall at which floodFill counts a grid point as open; exactly 11.5 still
// passes. A larger value shrinks the area the player can reach, which bears on both the escape
// test and the line-of-fire test.
constexpr double collision = 11.5;
constexpr double ringClearance = 8;   // robots are 4 in radius; their rings keep twice that from walls

// A failed read is recorded without stopping the test, because a fatal assertion needs a function
// that returns void. The caller goes on with whatever text it got.
std::string readIn(const std::string& dir, const std::string& name)
{
    std::string text;
    EXPECT_TRUE(readTextFile(dir + "/" + name, &text)) << dir << "/" << name;
    return text;
}

// A waypoint as the game keeps it: the leg from here moves (moveX, moveY) a frame.
struct Waypoint {
    double x, y, moveX, moveY;
};

// legX and legY hold the leg's start plus its end, so taking off twice the start leaves the way to
// go, spread over 50 frames. With x = 100 and legX = 250 the robot moves (250 - 200) * 0.02 = 1 a
// frame and arrives at 150.
std::vector<std::vector<Waypoint>> robotRings(const std::vector<Ring>& rings)
{
    std::vector<std::vector<Waypoint>> out;
    for (const Ring& ring : rings) {
        std::vector<Waypoint> ws;
        for (const RingPoint& p : ring)
            ws.push_back(
                {double(p.x), double(p.y), double(p.legX - 2 * p.x) * 0.02, double(p.legY - 2 * p.y) * 0.02});
        out.push_back(ws);
    }
    return out;
}

// Where a robot stands on each frame of one full round of its ring, as the patrol moves it.
std::vector<std::pair<double, double>> patrolPositions(const std::vector<Waypoint>& ring)
{
    std::vector<std::pair<double, double>> out;
    for (const Waypoint& w : ring) {
        out.push_back({w.x, w.y});
        // Stops at 49 because frame 50 is the next waypoint, which the next turn of the outer loop
        // adds. A ring of 4 waypoints gives 200 positions.
        for (int t = 1; t < 50; ++t)
            out.push_back({w.x + t * w.moveX, w.y + t * w.moveY});
    }
    return out;
}

// Shortest distance between a wall and a robot's leg. Two segments that don't touch are nearest at
// an end of one of them, so four point-to-segment distances are enough. Crossing segments must be
// caught first, since their ends can all lie far apart.
double segmentDistance(const LevelWall& w, double ax, double ay, double bx, double by)
{
    if (crossesWall(w, ax, ay, bx, by))
        return 0;
    const LevelWall leg{static_cast<int64_t>(ax),
                        static_cast<int64_t>(ay),
                        static_cast<int64_t>(bx),
                        static_cast<int64_t>(by),
                        0,
                        0,
                        0,
                        0};
    double d = std::min(distanceToWall(w, ax, ay), distanceToWall(w, bx, by));
    // A leg of no length has no direction to project on and would divide by zero in
    // distanceToWall. The distance from its one point is already in d.
    if (leg.x1 != leg.x2 || leg.y1 != leg.y2)   // waypoints are integers, so the leg is exact
        d = std::min({d, distanceToWall(leg, static_cast<double>(w.x1), static_cast<double>(w.y1)),
                      distanceToWall(leg, static_cast<double>(w.x2), static_cast<double>(w.y2))});
    return d;
}

// One level read through the game's own reader, with the places its player can reach.
struct Level {
    // Owned here and freed by the destructor, so a Level must not be copied; the cache holds it
    // through a unique_ptr.
    BspNode* root = nullptr;
    std::vector<LevelWall> walls;
    std::vector<std::vector<Waypoint>> robots;
    // One flag for each grid point, row after row: point (c, r) is at r * columns + c.
    std::vector<char> reached;
    double originX = 0, originY = 0;
    int columns = 0, rows = 0;

    ~Level() { freeBspTree(root); }
    double px(int c) const { return originX + 5.0 * c; }
    double py(int r) const { return originY + 5.0 * r; }

    // Points of a 5-unit grid the player can reach from the start, keeping
    // 11.5 from every wall and never crossing one.
    void floodFill()
    {
        // The extremes start the wrong way round so that the first wall replaces all four.
        double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
        for (const LevelWall& w : walls) {
            minX = std::min({minX, double(w.x1), double(w.x2)}),
            maxX = std::max({maxX, double(w.x1), double(w.x2)});
            minY = std::min({minY, double(w.y1), double(w.y2)}),
            maxY = std::max({maxY, double(w.y1), double(w.y2)});
        }
        // The 20-unit margin is wider than the collision distance, so open points lie all around
        // the outer walls and a leak can run to the grid's edge. Rounding down puts the origin on
        // a multiple of 5: minX = -13 gives -33, then -35.
        originX = std::floor((minX - 20) / 5) * 5, originY = std::floor((minY - 20) / 5) * 5;
        // The 1 added counts the column at the origin itself. From -35 with maxX = 100 it is 155 /
        // 5 + 1 = 32 columns, the last at 120.
        columns = static_cast<int>((maxX + 20 - originX) / 5) + 1,
        rows = static_cast<int>((maxY + 20 - originY) / 5) + 1;
        std::vector<char> open(static_cast<size_t>(columns * rows), 0);
        // Sized before the start is checked, so if that assertion leaves the function, the tests
        // still index a full grid of zeros.
        reached.assign(open.size(), 0);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                bool ok = true;
                for (const LevelWall& w : walls)
                    ok = ok && distanceToWall(w, px(c), py(r)) >= collision;
                open[r * columns + c] = ok;
            }
        // The cast drops the fraction, so the fill begins at the grid point at or just below the
        // start, less than 5 units off on each axis.
        const int startC = static_cast<int>((startX - originX) / 5),
                  startR = static_cast<int>((startY - originY) / 5);
        ASSERT_TRUE(open[startR * columns + startC]);
        std::queue<int> queue;
        queue.push(startR * columns + startC);
        // Points are marked when they enter the queue, not when they leave it, so none is queued
        // twice.
        reached[queue.front()] = 1;
        while (!queue.empty()) {
            const int i = queue.front();
            queue.pop();
            const int c = i % columns, r = i / columns;
            const int next[4][2] = {{c + 1, r}, {c - 1, r}, {c, r + 1}, {c, r - 1}};
            for (const auto& n : next) {
                // Must come before the index is built: column -1 would otherwise land on the last
                // point of the row before.
                if (n[0] < 0 || n[1] < 0 || n[0] >= columns || n[1] >= rows)
                    continue;
                const int j = n[1] * columns + n[0];
                // The cheap lookups come first, so clearLine, which goes through the walls, runs
                // just for open points not yet reached.
                if (reached[j] || !open[j] || !clearLine(walls, px(c), py(r), px(n[0]), py(n[1])))
                    continue;
                reached[j] = 1;
                queue.push(j);
            }
        }
    }
};

class ShippedLevel : public ::testing::TestWithParam<LevelFolder> {
protected:
    // Each level is read once for all its tests.
    const Level& level()
    {
        // Static because the framework makes a new fixture object for each test. The key is the
        // level's folder.
        static std::map<std::string, std::unique_ptr<Level>> cache;
        std::unique_ptr<Level>& slot = cache[GetParam().dir];
        if (!slot) {
            // The slot is filled before anything is read, so a level that fails to load is not
            // read again. Its load failures count against the test that asked first.
            slot = std::make_unique<Level>();
            std::string error;
            EXPECT_TRUE(readLevelText(readIn(GetParam().dir, "test.bsp"), &slot->root, &error)) << error;
            slot->walls = levelWalls(slot->root);
            std::vector<Ring> file;
            EXPECT_TRUE(readRobotFile(readIn(GetParam().dir, "gegner.dat"), &file, &error)) << error;
            slot->robots = robotRings(file);
            // Needs the walls from above, both to size the grid and to test its points.
            slot->floodFill();
        }
        return *slot;
    }
};

// Compares the text itself, not parsed values, so a change in number format or node order fails
// too. The tree is built with default options, so the stored file must be as well.
TEST_P(ShippedLevel, LevelIsWhatTheCompilerMakesOfThePlan)
{
    Plan plan;
    Tree tree;
    std::string error;
    ASSERT_TRUE(parsePlan(readIn(GetParam().sources, "level.plan"), "level.plan", &plan, &error)) << error;
    EXPECT_TRUE(checkStart(plan, "level.plan", &error)) << error;
    ASSERT_TRUE(buildTree(plan.walls, BuildOptions{}, "level.plan", &tree, &error)) << error;
    EXPECT_EQ(writeTree(tree), readIn(GetParam().dir, "test.bsp")) << "rebuild with the level-data target";
}

TEST_P(ShippedLevel, RobotsAreWhatTheRingsMake)
{
    std::vector<Ring> rings;
    std::string error;
    ASSERT_TRUE(parseRingSource(readIn(GetParam().sources, "robots.txt"), "robots.txt", &rings, &error))
        << error;
    EXPECT_EQ(writeRobotFile(rings), readIn(GetParam().dir, "gegner.dat"))
        << "rebuild with the level-data target";
}

TEST_P(ShippedLevel, TreeHoldsExactly)
{
    const Level& l = level();
    EXPECT_EQ(checkPartition(l.root), "");
    // An empty tree passes the partition check with nothing to compare; this bound catches it.
    EXPECT_GE(l.walls.size(), 8u);
    EXPECT_LE(treeDepth(l.root), 40);
}

TEST_P(ShippedLevel, StartIsInsideWithRoomToTurn)
{
    const Level& l = level();
    const std::vector<LevelWall>& walls = l.walls;
    for (const LevelWall& w : walls)
        EXPECT_GE(distanceToWall(w, startX, startY), 30.0);
    // The 64 rays are evenly spaced, and the 0.1 offset keeps them off the axes: k = 15 gives
    // about 1.573, not the 1.571 of a vertical ray.
    for (int k = 0; k < 64; ++k)
        EXPECT_TRUE(rayMeetsFront(walls, startX, startY, 0.1 + k * 2 * M_PI / 64)) << k;
}

// Every wall end is where another wall begins (seen from the front, left to
// right), and no two walls cross: the walls are closed loops.
TEST_P(ShippedLevel, WallsFormClosedLoopsThatNeverCross)
{
    const std::vector<LevelWall>& walls = level().walls;
    std::map<std::pair<int64_t, int64_t>, int> balance;
    for (const LevelWall& w : walls) {
        // Positive when the normal points to the right of the way from end 1 to end 2. For (0, 0)
        // to (10, 0) with normal (0, -1) it is 0 * 0 + 1 * 10 = 10, so the wall begins at end 1.
        const bool frontIsRight = w.nx * double(w.y2 - w.y1) - w.ny * double(w.x2 - w.x1) > 0;
        const auto a = std::make_pair(w.x1, w.y1), b = std::make_pair(w.x2, w.y2);
        ++balance[frontIsRight ? a : b];
        --balance[frontIsRight ? b : a];
    }
    // Zero means as many walls begin here as end here, so a corner shared by two loops passes as
    // well.
    for (const auto& [point, count] : balance)
        EXPECT_EQ(count, 0) << "open end at (" << point.first << ", " << point.second << ")";
    for (size_t i = 0; i < walls.size(); ++i)
        for (size_t j = i + 1; j < walls.size(); ++j) {
            const LevelWall& a = walls[i];
            const LevelWall& b = walls[j];
            // crossesWall also reports a mere touch, so neighbours that meet at a corner have to
            // be left out. An end that touches the middle of another wall is still reported.
            const bool shareEnd = (a.x1 == b.x1 && a.y1 == b.y1) || (a.x1 == b.x2 && a.y1 == b.y2) ||
                                  (a.x2 == b.x1 && a.y2 == b.y1) || (a.x2 == b.x2 && a.y2 == b.y2);
            if (!shareEnd) {
                EXPECT_FALSE(crossesWall(a, double(b.x1), double(b.y1), double(b.x2), double(b.y2)))
                    << "walls " << i << " and " << j << " cross";
            }
        }
}

TEST_P(ShippedLevel, PlayerCannotLeaveTheLevel)
{
    const Level& l = level();
    size_t count = 0;
    for (int r = 0; r < l.rows; ++r)
        for (int c = 0; c < l.columns; ++c) {
            if (!l.reached[r * l.columns + c])
                continue;
            ++count;
            ASSERT_TRUE(r > 0 && c > 0 && r + 1 < l.rows && c + 1 < l.columns)
                << "reached the edge of the plan";
            // Three directions roughly 120 degrees apart. A ray that meets nothing, or the back of
            // a wall, fails the point.
            for (const double angle : {0.3, 2.4, 4.4})
                ASSERT_TRUE(rayMeetsFront(l.walls, l.px(c), l.py(r), angle))
                    << "outside at " << l.px(c) << ", " << l.py(r);
        }
    // Keeps an empty or tiny fill from passing; 500 points stand for about 12,500 square units.
    EXPECT_GT(count, 500u);
}

TEST_P(ShippedLevel, RobotsOnSmoothRingsClearOfWalls)
{
    const Level& l = level();
    EXPECT_GE(l.robots.size(), 1u);
    EXPECT_LE(l.robots.size(), 12u);
    const std::vector<LevelWall>& walls = l.walls;
    for (const std::vector<Waypoint>& ring : l.robots)
        for (size_t i = 0; i < ring.size(); ++i) {
            const Waypoint& w = ring[i];
            // The last waypoint leads back to the first, so the closing leg is checked like the
            // others.
            const Waypoint& n = ring[(i + 1) % ring.size()];
            // The tolerance is there because 0.02 has no exact binary form.
            EXPECT_NEAR(w.x + 50 * w.moveX, n.x, 1e-9);
            EXPECT_NEAR(w.y + 50 * w.moveY, n.y, 1e-9);
            EXPECT_LE(std::hypot(n.x - w.x, n.y - w.y) / 50, 2.0) << "robots walk at most 2 units a frame";
            for (const LevelWall& wall : walls)
                EXPECT_GE(segmentDistance(wall, w.x, w.y, n.x, n.y), ringClearance)
                    << "leg (" << w.x << ", " << w.y << ") -> (" << n.x << ", " << n.y << ") and wall ("
                    << wall.x1 << ", " << wall.y1 << ") -> (" << wall.x2 << ", " << wall.y2 << ")";
        }
}

TEST_P(ShippedLevel, NoRobotSeesTheStart)
{
    const Level& l = level();
    // Checks each frame of the round, not just the waypoints, since a gap between walls may open
    // halfway along a leg.
    for (const std::vector<Waypoint>& ring : l.robots)
        for (const auto& [x, y] : patrolPositions(ring)) {
            EXPECT_GT(std::hypot(x - startX, y - startY), 30.0);
            EXPECT_FALSE(clearLine(l.walls, startX, startY, x, y)) << "robot at " << x << ", " << y;
        }
}

// The game can be won: wherever a robot stands on a waypoint, some place the
// player can reach has a clear line of fire to it.
TEST_P(ShippedLevel, EveryRobotCanBeShotFromSomewhere)
{
    const Level& l = level();
    for (const std::vector<Waypoint>& ring : l.robots)
        for (const Waypoint& w : ring) {
            bool seen = false;
            // Both loops stop at the first place that works. The wall test comes last because it
            // costs most, and a place exactly 80 away, such as (48, 64) from the robot, doesn't
            // count.
            for (int row = 0; row < l.rows && !seen; ++row)
                for (int c = 0; c < l.columns && !seen; ++c)
                    seen = l.reached[row * l.columns + c] &&
                           std::hypot(l.px(c) - w.x, l.py(row) - w.y) < 80 &&
                           clearLine(l.walls, l.px(c), l.py(row), w.x, w.y);
            EXPECT_TRUE(seen) << "waypoint " << w.x << ", " << w.y;
        }
}

// The default level in data/ is also offered by name; both copies are the same.
TEST(DefaultLevel, IsTheShippedLevelBastion)
{
    const std::string data = SKELETON_DATA;
    for (const char* name : {"test.bsp", "gegner.dat"})
        EXPECT_EQ(readIn(data, name), readIn(data + "/levels/bastion", name))
            << name << ": rebuild with level-data";
}

// The framework accepts only letters, digits and underscores in these names and wants them unique,
// so a level folder must be named that way and not "default" or "classic".
INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevel,
                         ::testing::ValuesIn(levelFolders(SKELETON_DATA, CLASSIC_LEVEL_DIR)),
                         [](const ::testing::TestParamInfo<LevelFolder>& info) { return info.param.name; });

}   // namespace
