// The world reset: the state it leaves, the tables, the palette, the pools,
// and the refusals of missing or unusable files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/assets.h"
#include "platform/headless/headless.h"
#include "platform/keytable.h"
#include "records/state.h"
#include "render/draworder.h"
#include "render/pools.h"
#include "support/casename.h"
#include "support/fixture.h"
#include "world/reset.h"
#include "world/robots.h"

namespace {

using fixture::operator<<;   // cases print as their names

// Runs the game's start-up and resetWorld() on a small world written into a scratch directory,
// then reads what they leave in player, gameState, angleTables and the display palette. A Reset
// test finds the world files ready from SetUp, may replace some, and then calls start(); a file
// has to be changed before the start or reset that reads it. TearDown releases the world after the
// test. A refusal ends the process, so those cases run in a death-test child and are judged by
// exit code and output.
class Reset : public testing::Test {
protected:
    void SetUp() override { fixture::writeSmallWorld(); }
    void TearDown() override { releaseWorld(); }

    // Starts the game; the reset is its last start-up step.
    void start() { ASSERT_EQ(fixture::startGame(), -1); }

    // Built before SetUp and destroyed after TearDown, so the files have their directory and
    // releaseWorld() runs before it goes.
    fixture::ScratchDir dir;
};

// Follows poolNext to the null at the end, so an empty pool counts 0. A chain closed into a ring
// would never return.
int32_t chainLength(const DrawLink* link)
{
    int32_t n = 0;
    for (; link != nullptr; link = link->poolNext)
        ++n;
    return n;
}

TEST_F(Reset, LeavesThePlayerAndFlagsAtTheirStart)
{
    start();
    // Disturbs the state first, so that the checks below show the second reset writing it and not
    // start-up values surviving.
    player.life = 3;
    player.heading = 90;
    player.x = 7;
    gameState.godMode = 1;
    gameState.wallCollision = 0;
    gameState.detailLevel = 4;
    resetWorld();
    EXPECT_EQ(player.x, 50.0);
    EXPECT_EQ(player.y, 50.0);
    EXPECT_EQ(player.heading, 0);
    // Heading 0 goes with the identity matrix: ones on the diagonal, zeros elsewhere.
    EXPECT_EQ(player.r00, 1);
    EXPECT_EQ(player.r11, 1);
    EXPECT_EQ(player.r01, 0);
    EXPECT_EQ(player.r10, 0);
    EXPECT_EQ(player.life, 100);
    EXPECT_EQ(player.fireDelay, 0);
    EXPECT_EQ(gameState.godMode, 0);
    EXPECT_EQ(gameState.wallCollision, 1);
    EXPECT_EQ(gameState.detailLevel, 4);   // kept across resets
    EXPECT_EQ(gameState.robotsLeft, 1);
    EXPECT_EQ(gameState.robotsTotal, 1);
    EXPECT_EQ(gameState.screenPitch, 640);
    EXPECT_EQ(gameState.screenBytesPerPixel, 1);
}

TEST_F(Reset, AngleTablesAtTheirNamedHeadings)
{
    start();
    const AngleTables& t = angleTables;
    // The cosine of 90 degrees comes out as about 6.1e-17 in double arithmetic, not 0, and three
    // times that is 1.8e-16. Hence a tolerance here and for forwardX[0], while stepY[0] is exactly
    // 3.
    EXPECT_NEAR(t.stepX[0], 1.8e-16, 1e-17);
    EXPECT_EQ(t.stepY[0], 3);
    EXPECT_NEAR(t.forwardX[0], 6.1e-17, 1e-18);
    // One index is a 361st of a turn, not a full degree: 2 * pi / 361 is 0.0174049 and its sine
    // 0.0174041, whereas the sine of one degree is 0.0174524. Index 180 therefore falls just short
    // of the half turn.
    EXPECT_NEAR(t.forwardX[1], -0.0174040667, 1e-10);
    EXPECT_NEAR(t.forwardY[1], 0.999848538, 1e-9);
    EXPECT_NEAR(t.forwardX[180], -0.0087, 1e-4);
    EXPECT_NEAR(t.forwardY[180], -0.99996, 1e-5);
    // Index 360 is one step before the full turn, so its cosine equals that of index 1 instead of
    // reaching 1.
    EXPECT_NEAR(t.rotCos[360], 0.999848538, 1e-9);
    EXPECT_NEAR(t.rotSin[360], 0.0174040667, 1e-10);
    // The edges lie 45 degrees to either side at length 3: 3 / sqrt(2) is 2.12132034.
    EXPECT_NEAR(t.leftEdgeX[0], -2.12132034, 1e-8);
    EXPECT_NEAR(t.leftEdgeY[0], 2.12132034, 1e-8);
    EXPECT_NEAR(t.rightEdgeX[0], 2.12132034, 1e-8);
    EXPECT_NEAR(t.rightEdgeY[0], 2.12132034, 1e-8);
}

TEST_F(Reset, OverwritesThePaletteAndAppliesIt)
{
    start();
    fixture::turn();   // the palette is in effect from the next shown frame
    const uint8_t* palette = headless::displayPalette();
    // An entry takes four bytes, blue first and red third; this reads the red one.
    auto grey = [&](int index) { return palette[index * 4 + 2]; };
    // The sampled greys fit 78 + 1.5 * (index - 100), rounded down: 101 gives 79.5 and so 79, 187
    // gives 208.5 and so 208.
    EXPECT_EQ(grey(100), 78);
    EXPECT_EQ(grey(101), 79);
    EXPECT_EQ(grey(102), 81);
    EXPECT_EQ(grey(186), 207);
    EXPECT_EQ(grey(187), 208);
    EXPECT_EQ(palette[252 * 4 + 0], 255);
    EXPECT_EQ(palette[253 * 4 + 0], 255);   // blue
    EXPECT_EQ(palette[253 * 4 + 2], 0);
    EXPECT_EQ(palette[254 * 4 + 2], 255);   // red
    EXPECT_EQ(palette[254 * 4 + 0], 0);
    EXPECT_EQ(palette[255 * 4 + 0] | palette[255 * 4 + 1] | palette[255 * 4 + 2], 0);
    // Entries the game leaves alone keep the texture's colours.
    EXPECT_EQ(palette[99 * 4 + 0], 99);
    EXPECT_EQ(palette[200 * 4 + 1], 255 - 200);
}

TEST_F(Reset, DrawLinkPoolHas640LinksPerRobot)
{
    // Three robots with a ring of one waypoint each, so 3 * 640 = 1920 links.
    fixture::writeFile("gegner.dat", "3\n1 10 10 20 20 0 0\n1 30 30 60 60 0 0\n1 50 90 100 180 0 0\n");
    start();
    EXPECT_EQ(chainLength(gameState.drawLinkChain), 1920);
    EXPECT_EQ(gameState.drawLinkCursor, gameState.drawLinkChain);
    // With no robots, the chain and the list of the previous world must both be gone after the
    // reset.
    fixture::writeFile("gegner.dat", "0\n");
    resetWorld();
    EXPECT_EQ(chainLength(gameState.drawLinkChain), 0);
    EXPECT_EQ(gameState.robotList, nullptr);
}

TEST_F(Reset, EmptyLevelIsPlayable)
{
    fixture::writeFile("test.bsp", "N\n");
    start();
    EXPECT_EQ(gameState.bspRoot, nullptr);
    fixture::turn({}, {keyUp, keySpace});
    fixture::turn();
    EXPECT_EQ(headless::shownFrames(), 2);
}

TEST_F(Reset, AHundredRestartsReleaseEveryWorld)
{
    start();
    for (int i = 0; i < 100; ++i)
        resetWorld();
    // The count is set afresh by each reset; adding up would give 101 here. A world left
    // unreleased shows only under a leak checker.
    EXPECT_EQ(gameState.robotsLeft, 1);
}

// A fatal reset in a child process, with the standard output kept in a file.
struct Exit {
    const char* name;
    // Runs in the parent once the small world is written, so it only has to spoil one file.
    void (*prepare)();
    int code;
    const char* stderrPattern;
    const char* stdoutText;
};

class ResetExit : public testing::TestWithParam<Exit> {};

TEST_P(ResetExit, EndsWithItsMessageAndCode)
{
    fixture::ScratchDir dir;
    fixture::writeSmallWorld();
    GetParam().prepare();
    // The death test looks at the child's exit status and stderr only, so the child sends stdout
    // to a file that the parent reads afterwards. A failed freopen aborts, and death by signal
    // does not count as an exit code.
    EXPECT_EXIT(
        {
            if (std::freopen("stdout.txt", "w", stdout) == nullptr)
                std::abort();
            fixture::startGame();
        },
        testing::ExitedWithCode(GetParam().code), GetParam().stderrPattern);
    EXPECT_EQ(fixture::readFile("stdout.txt"), GetParam().stdoutText);
}

// Both robot file cases exit with 3 and the others with 1. The missing robot file is the one case
// that reports on stdout and leaves stderr empty.
INSTANTIATE_TEST_SUITE_P(
    Files, ResetExit,
    testing::Values(Exit{"NoFont", [] { unlink("Cour14.fnt"); }, 1, "^Unable to find font!\n$", ""},
                    Exit{"NoRobotFile", [] { unlink("gegner.dat"); }, 3, "^$", "Could not open gegner.dat\n"},
                    Exit{"BadRobotFile", [] { fixture::writeFile("gegner.dat", "1\n0\n"); }, 3,
                         "^gegner.dat:2: waypoint count 0 is not in 1..65536\n$", ""},
                    Exit{"NoLevel", [] { unlink("test.bsp"); }, 1, "^Could not open BSP-File\n$", ""},
                    Exit{"ShortLevel", [] { fixture::writeFile("test.bsp", "0 0 1 0 0 1 0 1\nN\n"); }, 1,
                         "^Error reading file\n$", ""},
                    Exit{"NoTexture", [] { unlink("wall.bmp"); }, 1, "^wall.bmp: .+\n$", ""},
                    Exit{"TrueColourTexture", [] { fixture::writeBitmap("wall.bmp", 800, 500, 24); }, 1,
                         "^wall.bmp: has 24 bits per pixel, needs 8\n$", ""},
                    Exit{"SmallTexture", [] { fixture::writeBitmap("wall.bmp", 799, 500); }, 1,
                         "^wall.bmp: is 799x500, smaller than 800x500\n$", ""}),
    fixture::CaseName());

TEST(ResetDirectAccess, RefusesAFrameThatCannotBeWritten)
{
    fixture::ScratchDir dir;
    fixture::writeSmallWorld();
    headless::Config config;
    config.noDirectAccess = true;
    EXPECT_EXIT(fixture::startGame({}, config), testing::ExitedWithCode(1),
                "^This program requires a linear access surface\n$");
}

}   // namespace
