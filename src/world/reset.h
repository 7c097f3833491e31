// Building a whole game from the data files.
#pragma once
#include <cstdint>

// Builds the world: font, angle tables, robots, player start, level, pools,
// texture and palette. Needs the display mode set. Releases the previous world.
void resetWorld();

// Releases everything the last reset built (at shutdown, and in tests).
void releaseWorld();
