// The screen the game draws on and the bounds of its projection.
#pragma once
#include <cstdint>

// The one display mode: 640 x 480 pixels, 8 bits each.
constexpr int32_t screenWidth = 640;
constexpr int32_t screenHeight = 480;

// The view axis meets the screen at this column and row: the eye level.
constexpr int32_t centreColumn = 320;
constexpr int32_t horizonRow = 240;

// Projected columns and rows are clamped to plus or minus this before they
// become integers, and the coverage list's sentinels reach out to it; no
// level comes near it.
constexpr int32_t projectionLimit = 200000000;
