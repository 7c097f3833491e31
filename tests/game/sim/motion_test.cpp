// Walking, turning, the wall collision search and the fire key.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "platform/headless/headless.h"
#include "platform/keytable.h"
#include "sim/motion.h"
#include "simworld.h"
#include "support/casename.h"

namespace {

using fixture::operator<<;   // cases print as their names

// A wall along y = 100 from x = 0 to 100, solid from below, where the player starts.
constexpr const char* wallAhead = "0 100 100 100 0 -1 0 0\nN\nN\n";
// The same wall facing away from the start.
constexpr const char* wallFacingAway = "0 100 100 100 0 1 0 0\nN\nN\n";
// A long wall along y = 100, solid from below.
constexpr const char* longWall = "-1000 100 1000 100 0 -1 0 0\nN\nN\n";
// The wall ahead and a wall along x = 100 solid from the left: a corner at (100, 100).
constexpr const char* corner = "0 100 100 100 0 -1 0 0\n100 0 100 100 -1 0 0 0\nN\nN\nN\n";
// The same corner cut by a short diagonal wall from (90, 100) to (100, 90).
constexpr const char* cutCorner =
    "0 100 100 100 0 -1 0 0\n100 0 100 100 -1 0 0 0\n90 100 100 90 -1 -1 0 0\nN\nN\nN\nN\n";

using MotionTest = SimWorld;

TEST_F(MotionTest, FirstStepFromTheStartGoesAlongY)
{
    useLevel(wallAhead);
    holdKeys({keyUp});
    EXPECT_NEAR(player.x, 50, 1e-12);
    EXPECT_EQ(player.y, 53);
    EXPECT_EQ(player.forwardOffset, angleTables.forwardX[0] * player.x + angleTables.forwardY[0] * player.y);
}

TEST_F(MotionTest, EmptyLevelStopsNothing)
{
    holdKeys({keyUp}, 20);
    EXPECT_EQ(player.y, 110);
    holdKeys({keyDown}, 30);
    EXPECT_EQ(player.y, 20);
}

struct WalkCase {
    const char* name;
    const char* level;
    int32_t wallCollision;
    int32_t turns;
    double endY;
};

const WalkCase walkCases[] = {
    // The step to y = 89 comes within 11 of the wall: pushed back to exactly 11.5 in front.
    {"StopsAtTheWall", wallAhead, 1, 13, 88.5},
    {"StaysAtTheWall", wallAhead, 1, 30, 88.5},
    {"CollisionOff", wallAhead, 0, 30, 140},
    // Through from behind; the step to y = 101 lands 1 in front and is pushed on to 111.5.
    {"FromBehind", wallFacingAway, 1, 30, 150.5},
};

class WalkTest : public SimWorld, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(WalkTest, WalkingStraightOn)
{
    const WalkCase& c = GetParam();
    useLevel(c.level);
    gameState.wallCollision = c.wallCollision;
    holdKeys({keyUp}, c.turns);
    EXPECT_EQ(player.y, c.endY);
    EXPECT_EQ(player.x, 50);
}

INSTANTIATE_TEST_SUITE_P(Walls, WalkTest, ::testing::ValuesIn(walkCases), fixture::CaseName());

TEST_F(MotionTest, SlantIntoAWallSlidesByTheParallelPart)
{
    useLevel(longWall);
    placePlayer(50, 50, 45);   // walking up and to the left
    holdKeys({keyUp}, 25);
    ASSERT_EQ(player.y, 88.5);
    for (int32_t turn = 0; turn < 5; ++turn) {
        const double x = player.x;
        holdKeys({keyUp});
        EXPECT_EQ(player.x, x + angleTables.stepX[45]);
        EXPECT_EQ(player.y, 88.5);
    }
}

struct CornerCase {
    const char* name;
    const char* level;
    double endX, endY;
};

const CornerCase cornerCases[] = {
    // Out of one wall, then the other; the third search finds nothing.
    {"TwoWallsTwoPushes", corner, 88.5, 88.5},
    // Out of both walls into the diagonal: the third search still hits, the step is undone.
    {"ThirdSearchStillHits", cutCorner, 87, 87},
};

class CornerTest : public SimWorld, public ::testing::WithParamInterface<CornerCase> {};

TEST_P(CornerTest, StepIntoTheCorner)
{
    const CornerCase& c = GetParam();
    useLevel(c.level);
    placePlayer(87, 87, 316);   // heading towards the corner
    holdKeys({keyUp});
    EXPECT_EQ(player.x, c.endX);
    EXPECT_EQ(player.y, c.endY);
}

INSTANTIATE_TEST_SUITE_P(Corners, CornerTest, ::testing::ValuesIn(cornerCases), fixture::CaseName());

// One collision search against the wall ahead (y = 100, x from 0 to 100).
struct SearchCase {
    const char* name;
    double x, y;
    int32_t wallCollision;
    int32_t hit;
};

const SearchCase searchCases[] = {
    {"Within11Point499", 50, 100 - 11.499, 1, 1},
    {"Between11Point49999And11Point5", 50, 100 - 11.4999995, 1, 0},
    {"ElevenBeyondTheFirstEnd", -11, 89, 1, 1},
    {"TwelveBeyondTheFirstEnd", -12, 89, 1, 0},
    {"ExactlyReachBeyondTheFirstEnd", -11.5, 89, 1, 0},
    {"ElevenBeyondTheSecondEnd", 111, 89, 1, 1},
    {"TwelveBeyondTheSecondEnd", 112, 89, 1, 0},
    {"OnTheLine", 50, 100, 1, 0},
    {"BehindTheWall", 50, 101, 1, 0},
    {"CollisionOff", 50, 95, 0, 0},
};

class SearchTest : public SimWorld, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchTest, OneSearch)
{
    const SearchCase& c = GetParam();
    useLevel(wallAhead);
    gameState.wallCollision = c.wallCollision;
    player.x = c.x;
    player.y = c.y;
    collisionHit = 0;
    collideWithWalls(gameState.bspRoot);
    EXPECT_EQ(collisionHit, c.hit);
    EXPECT_EQ(player.x, c.x);
    EXPECT_EQ(player.y, c.hit != 0 ? 88.5 : c.y);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, SearchTest, ::testing::ValuesIn(searchCases), fixture::CaseName());

// A root along x = 0 (solid from x > 0) whose own wall stands far off at
// y = 200..300, with a wall along y = 99 (x = 1..50) in its front half and
// one along y = 100 (x = -50..-1) in its back half; both solid from below.
constexpr const char* splitLevel =
    "0 200 0 300 1 0 0 0\n1 99 50 99 0 -1 0 0\nN\nN\n-50 100 -1 100 0 -1 0 0\nN\nN\n";
constexpr const char* frontHalfOnly = "0 200 0 300 1 0 0 0\n1 99 50 99 0 -1 0 0\nN\nN\nN\n";
constexpr const char* backHalfOnly = "0 200 0 300 1 0 0 0\nN\n-50 100 -1 100 0 -1 0 0\nN\nN\n";
// The root's own wall reaching down to y = 80, the front wall below it.
constexpr const char* nearRoot = "0 80 0 300 1 0 0 0\n1 99 50 99 0 -1 0 0\nN\nN\nN\n";

struct VisitCase {
    const char* name;
    const char* level;
    double x, y;
    double endX, endY;
};

// Walls at 99 and 100 push out to 87.5 and 88.5: the end shows which was hit.
const VisitCase visitCases[] = {
    {"NearSideFirstInFront", splitLevel, 9, 89.5, 9, 87.5},
    {"NearSideFirstBehind", splitLevel, -9, 89.5, -9, 88.5},
    {"FarSideWithinReachInFront", backHalfOnly, 5, 89, 5, 88.5},
    {"FarSideWithinReachBehind", frontHalfOnly, -5, 89, -5, 87.5},
    {"OwnWallBeforeSubtrees", nearRoot, 9, 89.5, 11.5, 89.5},
};

class VisitTest : public SimWorld, public ::testing::WithParamInterface<VisitCase> {};

TEST_P(VisitTest, FirstWallInVisitingOrderWins)
{
    const VisitCase& c = GetParam();
    useLevel(c.level);
    player.x = c.x;
    player.y = c.y;
    collisionHit = 0;
    collideWithWalls(gameState.bspRoot);
    EXPECT_EQ(collisionHit, 1);
    EXPECT_EQ(player.x, c.endX);
    EXPECT_EQ(player.y, c.endY);
}

INSTANTIATE_TEST_SUITE_P(Order, VisitTest, ::testing::ValuesIn(visitCases), fixture::CaseName());

TEST_F(MotionTest, SearchOfNoLevelFindsNothing)
{
    collideWithWalls(nullptr);
    EXPECT_EQ(collisionHit, 0);
}

struct TurnCase {
    int32_t start;
    bool left, right;
    int32_t end;
};

// The wrap keeps no remainder; both keys turn left first, then right.
const TurnCase turnCases[] = {
    {0, true, false, 3},   {357, true, false, 360}, {358, true, false, 0},
    {360, true, false, 0}, {3, false, true, 0},     {2, false, true, 360},
    {0, false, true, 360}, {360, true, true, 360},  {0, true, true, 0},
};

std::ostream& operator<<(std::ostream& out, const TurnCase& c)
{
    return out << "from " << c.start << (c.left ? " left" : "") << (c.right ? " right" : "");
}

class TurnTest : public SimWorld, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(TurnTest, HeadingAndRotation)
{
    const TurnCase& c = GetParam();
    placePlayer(50, 50, c.start);
    std::vector<int32_t> keys;
    if (c.left)
        keys.push_back(keyLeft);
    if (c.right)
        keys.push_back(keyRight);
    holdKeys(keys);
    EXPECT_EQ(player.heading, c.end);
    EXPECT_EQ(player.r00, angleTables.rotCos[c.end]);
    EXPECT_EQ(player.r01, -angleTables.rotSin[c.end]);
    EXPECT_EQ(player.r10, angleTables.rotSin[c.end]);
    EXPECT_EQ(player.r11, angleTables.rotCos[c.end]);
    EXPECT_EQ(player.forwardOffset, angleTables.forwardX[c.end] * 50 + angleTables.forwardY[c.end] * 50);
}

INSTANTIATE_TEST_SUITE_P(Wrap, TurnTest, ::testing::ValuesIn(turnCases));

// The shot's sound calls in the platform's record.
std::vector<std::string> shotSounds()
{
    std::vector<std::string> calls;
    for (const std::string& call : headless::callLog())
        if (call.rfind("soundPlaySample(", 0) == 0)
            calls.push_back(call);
    return calls;
}

TEST_F(MotionTest, ShotSoundOnlyWithSoundOn)
{
    sounds.explosionSample = 7;
    sounds.effectPlays[1] = 99;
    holdKeys({keySpace});
    EXPECT_TRUE(shotSounds().empty());
    EXPECT_EQ(sounds.effectPlays[1], 99u);

    gameState.soundOn = 1;
    player.fireDelay = 0;
    holdKeys({keySpace});
    EXPECT_EQ(shotSounds(), std::vector<std::string>{"soundPlaySample(7,65535,0,22050,32,-64)"});
    const SoundHandle firstPlay = sounds.effectPlays[1];
    EXPECT_NE(firstPlay, 99u);
    EXPECT_NE(firstPlay, 0u);

    // A new shot's play replaces the earlier one in the table.
    player.fireDelay = 0;
    holdKeys({keySpace});
    EXPECT_EQ(shotSounds().size(), 2u);
    EXPECT_NE(sounds.effectPlays[1], firstPlay);
    for (int32_t slot = 0; slot < 16; ++slot) {
        if (slot != 1) {
            EXPECT_EQ(sounds.effectPlays[slot], 0u);
        }
    }
}

TEST_F(MotionTest, ShotSetsTheFireDelayAndTheDelayHoldsFire)
{
    gameState.soundOn = 1;
    Robot* robot = addRobot(50, 100);
    player.fireDelay = 1;
    holdKeys({keySpace});
    EXPECT_EQ(gameState.robotList, robot);
    EXPECT_TRUE(shotSounds().empty());
    EXPECT_EQ(player.fireDelay, 1);

    player.fireDelay = 0;
    holdKeys({keySpace});
    EXPECT_EQ(gameState.robotList, nullptr);
    EXPECT_EQ(player.fireDelay, fireDelayAfterShot);
    EXPECT_EQ(fireDelayAfterShot, 8);
}

TEST_F(MotionTest, ShotAfterTheGameEndedStillDestroys)
{
    addRobot(50, 100);
    player.life = 0;
    holdKeys({keySpace});
    EXPECT_EQ(gameState.robotList, nullptr);
    EXPECT_EQ(gameState.robotsLeft, 0);
}

TEST_F(MotionTest, ShotGoesFromWhereTheTurnLeavesThePlayer)
{
    // A robot on the player's spot is abeam; one step back in the same turn puts it ahead.
    Robot* abeam = addRobot(50, 50);
    holdKeys({keySpace});
    EXPECT_EQ(gameState.robotList, abeam);
    player.fireDelay = 0;
    holdKeys({keyDown, keySpace});
    EXPECT_EQ(gameState.robotList, nullptr);
}

}   // namespace
