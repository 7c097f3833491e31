// Every level played by the game's own code: a long walk with wall collision never leaves it,
// and no robot's line of sight reaches the start.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>

#include "levelcheck.h"
#include "platform/headless/headless.h"
#include "platform/keytable.h"
#include "records/state.h"
#include "records/view.h"
#include "sim/combat.h"
#include "sim/motion.h"
#include "world/robots.h"

namespace {

// Loads one level folder into the global game state and checks it through the simulation's own
// functions. Each parameter is a folder, and SetUp turns its test.bsp into the tree that the game
// walks and a flat wall list for geometric checks. One test drives the player by held keys and
// measures the position against that list after each turn. The other leaves the player at the
// start and casts sight lines through the tree from points on the robots' rings.
class PlayedLevel : public ::testing::TestWithParam<LevelFolder> {
protected:
    FILE* openData(const char* name) { return std::fopen((GetParam().dir + "/" + name).c_str(), "r"); }
    void SetUp() override
    {
        headless::reset();
        fillAngleTables();
        // These globals outlive a test, so they are cleared before the tree and the collision flag
        // go in; clearing later would lose both.
        player = Player{};
        gameState = GameState{};
        std::FILE* file = openData("test.bsp");
        ASSERT_NE(file, nullptr);
        std::string error;
        ASSERT_TRUE(readBspStream(file, "test.bsp", &gameState.bspRoot, &error)) << error;
        std::fclose(file);
        walls = levelWalls(gameState.bspRoot);
        gameState.wallCollision = 1;
        place(50, 50, 0);
    }
    void TearDown() override
    {
        freeBspTree(gameState.bspRoot);
        // The global would otherwise keep pointing at the freed tree.
        gameState.bspRoot = nullptr;
    }
    static void place(double x, double y, int32_t heading)
    {
        player.x = x;
        player.y = y;
        player.heading = heading;
        setViewFromHeading();
    }
    std::vector<LevelWall> walls;
};

// A restless walker: mostly forward, turning now and then for a while,
// sometimes backing off; its keys go through the game's held-key handler.
TEST_P(PlayedLevel, LongWalkWithCollisionNeverLeavesTheLevel)
{
    uint64_t state = 12345;
    auto random = [&](uint64_t n) {
        // The fixed seed makes a failing turn repeatable. The high bits are used because the low
        // bits of such a generator repeat quickly.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (state >> 33) % n;
    };
    std::set<std::pair<int, int>> cells;   // 50-unit squares visited
    std::vector<int32_t> keys{keyUp};
    int32_t left = 0;
    for (int turn = 0; turn < 60000; ++turn) {
        // Zero at the start forces a pick on turn 0. A pick that sets 10 holds its keys for that
        // turn and 10 more.
        if (left-- <= 0) {
            const uint64_t pick = random(10);
            keys = pick < 5   ? std::vector<int32_t>{keyUp}
                   : pick < 7 ? std::vector<int32_t>{keyUp, pick == 5 ? keyLeft : keyRight}
                   : pick < 9 ? std::vector<int32_t>{pick == 7 ? keyLeft : keyRight}
                              : std::vector<int32_t>{keyDown};
            left = static_cast<int32_t>(10 + random(120));
        }
        headless::setHeldKeys(keys);
        handleHeldKeys();
        // A bare cast rounds toward zero and would merge the squares on both sides of an axis: -10
        // / 50 must give -1, not 0.
        cells.insert(
            {static_cast<int>(std::floor(player.x / 50)), static_cast<int>(std::floor(player.y / 50))});
        for (const double angle : {0.3, 2.4, 4.4})
            ASSERT_TRUE(rayMeetsFront(walls, player.x, player.y, angle))
                << "left the level at turn " << turn << ": " << player.x << ", " << player.y;
        for (const LevelWall& w : walls)
            ASSERT_GE(distanceToWall(w, player.x, player.y), 11.4) << "turn " << turn;
    }
    headless::setHeldKeys({});
    std::printf("walk visited %zu of the level's 50-unit squares\n", cells.size());
    // A walker stuck at the start would pass every check above.
    EXPECT_GT(cells.size(), 10u);
}

// Robots see in every direction at any distance: none may see the start, so
// a new game gives the player a moment.
TEST_P(PlayedLevel, NoRobotHasTheStartInSight)
{
    std::FILE* file = openData("gegner.dat");
    ASSERT_NE(file, nullptr);
    RobotSet robots;
    std::string error;
    ASSERT_TRUE(readRobotStream(file, "gegner.dat", &robots, &error)) << error;
    std::fclose(file);
    EXPECT_GE(robots.count, 1);
    for (const Robot* r = robots.list; r; r = r->nextRobot) {
        const Waypoint* w = r->ring;
        // The ring closes on its first waypoint, so the test comes after the step.
        do {
            for (int t = 0; t < 50; ++t) {
                const Point2 at{w->x + t * w->moveX, w->y + t * w->moveY};
                // The last argument is an offset, not a point: from 80, 20 to the start at 50, 50
                // it is -30, 30.
                EXPECT_EQ(hasLineOfSight(gameState.bspRoot, at, Point2{player.x - at.x, player.y - at.y}), 0)
                    << "robot at " << at.x << ", " << at.y;
            }
            w = w->next;
        } while (w != r->ring);
    }
    freeRobots(robots.owned);
}

INSTANTIATE_TEST_SUITE_P(Levels, PlayedLevel,
                         ::testing::ValuesIn(levelFolders(SKELETON_DATA, CLASSIC_LEVEL_DIR)),
                         [](const ::testing::TestParamInfo<LevelFolder>& info) { return info.param.name; });

}   // namespace
