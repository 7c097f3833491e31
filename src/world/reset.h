// Building a whole game from the data files.
#pragma once
#include <cstdint>

// The view angle factor -1/180.5 and a quarter turn written to ten places.
constexpr double headingFactor = -0.00554016620498615;
constexpr double quarterPi = 0.7853981635;
constexpr double pi = 3.141592653589793;

// Builds the world: font, angle tables, robots, player start, level, pools,
// texture and palette. Needs the display mode set. Releases the previous world.
void resetWorld();

// Fills the ten per-heading tables.
void fillAngleTables();

// Releases everything the last reset built (at shutdown, and in tests).
void releaseWorld();
