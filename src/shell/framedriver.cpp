// One frame: the end banners, the frame-rate count, robots and walls, the
// HUD and the crosshair.
#include "shell/framedriver.h"

#include <cstdio>

#include "platform/frame.h"
#include "platform/framework.h"
#include "records/palette.h"
#include "records/state.h"
#include "render/coverage.h"
#include "render/draworder.h"
#include "render/wallpiece.h"
#include "sim/combat.h"
#include "sim/patrol.h"

int32_t frameCount = 0;
int32_t fpsShown = 0;

namespace {

constexpr int32_t bannerX = 120;
constexpr int32_t bannerY = 200;

// fpsShown is the number of frames of the last interval of just over a second.
void countFrameRate()
{
    // The frame that ends the interval is counted in it. The count is not scaled to one second: 61
    // frames in 1010 ms show as 61. Until the next latch the HUD keeps the old figure.
    ++frameCount;
    const int32_t now = millisecondClock();
    if (now - gameState.fpsTime > 1000) {
        gameState.fpsTime = now;
        fpsShown = frameCount;
        frameCount = 0;
    }
}

void drawHud()
{
    char text[64];
    setDrawColor(paletteWhite);
    std::snprintf(text, sizeof text, "fps - %d", fpsShown);
    drawTextAt(10, 10, text);
    setDrawColor(paletteRed);
    std::snprintf(text, sizeof text, "Life - %d", player.life);
    drawTextAt(500, 10, text);
    std::snprintf(text, sizeof text, "Robots - %d/%d", gameState.robotsLeft, gameState.robotsTotal);
    drawTextAt(500, 25, text);
}

// This frame's wall pieces, nearest first, into a fresh screen-range tree.
void makeWallPieces()
{
    // The traversal must come last: it starts from an empty tree, with nothing left in it from the
    // frame before.
    rewindWallPieces();
    rangeTreeRoot = nullptr;
    resetCoverage();
    traverseBsp(gameState.bspRoot);
}

void orderDrawables()
{
    buildDrawOrder();
    rewindDrawLinks();
}

void countDownFireDelay()
{
    // Stops at 0. A delay of 3 is used up after three frames, drawn or unseen, as
    // advanceFrameUnseen counts it down here too.
    if (player.fireDelay > 0)
        --player.fireDelay;
}

void finishFrame()
{
    countDownFireDelay();
    showFrame(1);
}

}   // namespace

// drawFrame runs the table from top to bottom, so the order of rows is the order of the frame. A
// row taken out without lowering runningFrameStepCount would leave a null `run` at the end, which
// drawFrame would call.
const FrameStep runningFrameSteps[runningFrameStepCount] = {
    {"frame-rate count", countFrameRate},
    {"robot patrol", moveRobots},
    {"robot sight", updateRobotSight},
    {"BSP traversal", makeWallPieces},
    {"HUD text", drawHud},
    {"draw order", orderDrawables},
    {"painting", drawInOrder},
    {"crosshair", drawCrosshair},
    {"fire delay + show", finishFrame},
};

bool showEndBanner()
{
    const char* banner = nullptr;
    if (player.life <= 0) {
        setDrawColor(paletteRed);
        banner = "Sorry, you are dead (Press \"Enter\" to restart)";
    } else if (gameState.robotsLeft <= 0) {
        setDrawColor(paletteBlue);
        banner = "Congratulations (Press \"Enter\" to restart)";
    } else {
        return false;
    }
    drawTextAt(bannerX, bannerY, banner);
    // Shown from here because drawFrame returns after the banner and does not reach finishFrame.
    showFrame(1);
    return true;
}

void advanceFrameUnseen()
{
    // The same condition as in showEndBanner. The two must agree, or skipped turns would leave the
    // game in another state than drawn ones.
    if (player.life <= 0 || gameState.robotsLeft <= 0)
        return;
    // Patrol, sight, then fire delay, in the order of runningFrameSteps.
    moveRobots();
    updateRobotSight();
    countDownFireDelay();
}

void drawFrame()
{
    clearFrame();
    // Once the game is over none of the steps run, so robots, fire delay and frame count stand
    // still.
    if (showEndBanner())
        return;
    for (const FrameStep& step : runningFrameSteps)
        step.run();
}

void drawCrosshair()
{
    setDrawColor(paletteRed);
    beginPlot();
    // Four arms, each two pixels thick, around a free 2 by 2 square at x 319 to 320 and y 244 to
    // 245, so the point aimed at stays visible. The side arms are five pixels long, the upper and
    // lower ones four.
    for (int32_t x = 314; x <= 318; ++x) {
        plotPixel(x, 244);
        plotPixel(x, 245);
    }
    for (int32_t x = 321; x <= 325; ++x) {
        plotPixel(x, 244);
        plotPixel(x, 245);
    }
    for (int32_t y = 240; y <= 243; ++y) {
        plotPixel(319, y);
        plotPixel(320, y);
    }
    for (int32_t y = 246; y <= 249; ++y) {
        plotPixel(319, y);
        plotPixel(320, y);
    }
    endPlot();
}
