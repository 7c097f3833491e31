// One frame: banners, frame-rate count, robots, walls, HUD and crosshair.
#pragma once
#include <cstdint>

// Frames counted since the last latch, and the rate shown on the HUD.
extern int32_t frameCount;
extern int32_t fpsShown;

// The draw handler: clearFrame, then the end banner when the game is over,
// else the steps of a running frame in order.
void drawFrame();
void drawCrosshair();

// The steps of this turn's frame that change the game (patrol, sight, the
// fire delay), without drawing or showing anything; nothing while the game
// is over, as drawFrame then changes nothing. For a viewer who jumps through
// a recording: the turns between run as fast as they go, unseen.
void advanceFrameUnseen();

// Shows the end banner and the frame when the game is over (life first,
// then robots left); false while the game runs, with nothing drawn.
bool showEndBanner();

// One step of a running game's frame. The benchmark runs them one by one.
struct FrameStep {
    const char* name;
    void (*run)();
};

constexpr int32_t runningFrameStepCount = 9;
// Frame-rate count, patrol, sight, wall pieces, HUD, draw order, painting,
// crosshair, then the fire delay and the show.
extern const FrameStep runningFrameSteps[runningFrameStepCount];
