// One frame: banners, frame-rate count, robots, walls, HUD and crosshair.
#pragma once
#include <cstdint>

// Frames counted since the last latch, and the rate shown on the HUD.
extern int32_t frameCount;
extern int32_t fpsShown;

// The draw handler.
void drawFrame();
void drawCrosshair();
