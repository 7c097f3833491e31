// Test fixtures: a scratch folder to run in, data files written by the
// test, and a game started on the headless platform.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "support/scratch.h"

namespace fixture {

void writeFile(const std::string& name, const std::string& content);
std::string readFile(const std::string& name);

// An 8-bit BMP with a palette: pixel (x, y) = (x + y) mod paletteSpan, the
// palette a colour ramp. bitsPerPixel 24 writes a true-colour file instead.
void writeBitmap(const std::string& name, int32_t width, int32_t height, int32_t bitsPerPixel = 8);

// Copies the shipped HUD font into the current folder.
void copyShippedFont();

// A level of one wall across the view ahead of the start, a robot file of
// one robot on a ring, the texture and the font: everything a reset reads.
void writeSmallWorld();

// One wall from (x1, y1) to (x2, y2) facing (nx, ny), as a whole level file.
std::string oneWallLevel(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t nx, int32_t ny);

// Starts the game on the headless platform as the program would, with the
// given words after the program's name, up to the loop; runs no turn.
// Returns the exit code when start-up ended the program, else -1.
int32_t startGame(const std::vector<const char*>& words = {},
                  const headless::Config& config = headless::Config{});

// One turn with the given presses (character codes) and held scan codes.
void turn(std::vector<int32_t> presses = {}, std::vector<int32_t> held = {});

// Puts the player at (x, y) with the heading, the view rotation and the
// forward offset the held-key handler keeps.
void placePlayer(double x, double y, int32_t heading);

// Palette index of a frame pixel.
uint8_t pixel(int32_t x, int32_t y);

}   // namespace fixture
