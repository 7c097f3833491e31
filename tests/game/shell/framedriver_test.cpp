// The frame driver: banners, the frame-rate latch, the HUD and the crosshair.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "platform/frame.h"
#include "platform/headless/headless.h"
#include "records/state.h"
#include "shell/framedriver.h"
#include "support/fixture.h"
#include "world/reset.h"
#include "world/robots.h"

namespace {

// Frames are run on the headless platform over a small world, and the tests judge them by pixels
// of a given palette index, by the frame counters and by the player's state. SetUp writes the
// world's files before it starts the game, and a result of -1 means that the game is running. Most
// tests then set globals such as player and gameState and let fixture::turn() or a drawing call
// act on them.
class Frame : public testing::Test {
protected:
    void SetUp() override
    {
        fixture::writeSmallWorld();
        ASSERT_EQ(fixture::startGame(), -1);
        fpsShown = 0;   // the program's, not the world's: a reset keeps what an earlier test latched
    }
    void TearDown() override { releaseWorld(); }

    // Counts over the full width, from row y0 up to but not including y1.
    int32_t countColour(uint8_t colour, int32_t y0 = 0, int32_t y1 = 480)
    {
        int32_t n = 0;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = 0; x < 640; ++x)
                n += fixture::pixel(x, y) == colour ? 1 : 0;
        return n;
    }

    fixture::ScratchDir dir;
};

TEST_F(Frame, DeathBannerWinsOverTheWinningOne)
{
    player.life = 0;
    gameState.robotsLeft = 0;
    fixture::turn();
    EXPECT_GT(countColour(254, 195, 225), 50);
    EXPECT_EQ(countColour(253), 0);
    // Every pixel outside the text has colour 255, so nothing of the world shows behind the
    // banner.
    EXPECT_EQ(countColour(255), 640 * 480 - countColour(254));
    player.life = 5;
    fixture::turn();
    EXPECT_GT(countColour(253, 195, 225), 50);
    EXPECT_EQ(countColour(254), 0);
}

TEST_F(Frame, WhileOverNothingMovesAndNoFrameIsCounted)
{
    player.life = -2;
    const int32_t legTick = gameState.robotList->legTick;
    const int32_t counted = frameCount;
    fixture::turn();
    EXPECT_EQ(gameState.robotList->legTick, legTick);
    EXPECT_EQ(frameCount, counted);
    // The picture is still shown, although the frame counter stands still.
    EXPECT_EQ(headless::shownFrames(), 1);
}

TEST_F(Frame, FrameRateLatchesOnlyAfterMoreThanASecond)
{
    gameState.fpsTime = 5000;
    frameCount = 36;
    // Exactly 1000 ms have passed, which isn't enough; at 6001 the count is latched.
    headless::setClock(6000);
    drawFrame();
    EXPECT_EQ(frameCount, 37);
    headless::setClock(6001);
    const int32_t shownBefore = fpsShown;
    frameCount = 36;
    drawFrame();
    // The current frame is counted before the latch: 36 + 1. The count is shown as it is, not
    // divided by the 1001 ms.
    EXPECT_EQ(fpsShown, 37);
    EXPECT_EQ(frameCount, 0);
    EXPECT_EQ(gameState.fpsTime, 6001);
    EXPECT_NE(shownBefore, 37);
}

TEST_F(Frame, CrosshairIsThirtySixPixelsAroundAnEmptyCentre)
{
    clearFrame();
    drawCrosshair();
    std::set<std::pair<int32_t, int32_t>> expected;
    for (int32_t x = 314; x <= 325; ++x)
        if (x < 319 || x > 320)
            expected.insert({x, 244}), expected.insert({x, 245});
    for (int32_t y = 240; y <= 249; ++y)
        if (y < 244 || y > 245)
            expected.insert({319, y}), expected.insert({320, y});
    // The horizontal bar has 10 columns of 2 pixels and the vertical one 8 rows of 2, so 20 + 16.
    ASSERT_EQ(expected.size(), 36u);
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x)
            EXPECT_EQ(fixture::pixel(x, y) == 254, expected.count({x, y}) == 1) << x << "," << y;
}

TEST_F(Frame, HudShowsItsTextsInTheirColours)
{
    player.life = 7;
    fixture::turn();
    EXPECT_GT(countColour(252, 8, 26), 20);   // "fps - 0" top left
    EXPECT_GT(countColour(254, 8, 42), 60);   // "Life - 7", "Robots - 1/1"
    EXPECT_EQ(fpsShown, 0);
}

TEST_F(Frame, AShotsFireDelayCountsDownOncePerFrame)
{
    player.fireDelay = 2;
    fixture::turn();
    EXPECT_EQ(player.fireDelay, 1);
    fixture::turn();
    fixture::turn();
    // Three turns from a delay of 2 show that it stops at zero.
    EXPECT_EQ(player.fireDelay, 0);
}

}   // namespace
