// Robot sight that costs life, the sight walk of the level tree, and the shot.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "sim/combat.h"
#include "sim/motion.h"
#include "simworld.h"
#include "support/casename.h"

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
    {"BothHalvesMiss",
     "200 100 300 100 0 -1 0 0\n60 80 100 80 0 -1 0 0\nN\nN\n0 120 40 120 0 -1 0 0\nN\nN\n", 50, 150, 1},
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

INSTANTIATE_TEST_SUITE_P(Walls, SightWalkTest, ::testing::ValuesIn(sightCases),
                         fixture::CaseName());

// ---- Sight over frames ----

struct FramesCase {
    const char* name;
    int32_t godMode;
    std::vector<int32_t> inSight;      // per frame
    std::vector<int32_t> life;         // after each frame
    std::vector<int32_t> sightCount;   // after each frame
};

const FramesCase framesCases[] = {
    {"EveryFourthFrameCosts", 0, {1, 1, 1, 1, 1, 1, 1, 1},
     {100, 100, 100, 99, 99, 99, 99, 98}, {1, 2, 3, 0, 1, 2, 3, 0}},
    {"GapRestartsTheCount", 0, {1, 1, 1, 0, 1, 1, 1, 1},
     {100, 100, 100, 100, 100, 100, 100, 99}, {1, 2, 3, 0, 1, 2, 3, 0}},
    {"GodModeCountsButKeepsLife", 1, {1, 1, 1, 1, 1, 1, 1, 1},
     {100, 100, 100, 100, 100, 100, 100, 100}, {1, 2, 3, 0, 1, 2, 3, 0}},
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

INSTANTIATE_TEST_SUITE_P(Counts, SightFramesTest, ::testing::ValuesIn(framesCases),
                         fixture::CaseName());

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

INSTANTIATE_TEST_SUITE_P(FiringLine, ShotTest, ::testing::ValuesIn(shotCases),
                         fixture::CaseName());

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

}  // namespace
