// The frame as an 8-bit palette PNG (colour type 3, depth 8, not
// interlaced) carrying the display palette: replay shots and screenshots.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

struct DrawTarget;

constexpr int32_t shotWidth = 640;
constexpr int32_t shotHeight = 480;

// Writes the frame's top-left 640x480 to an open file, which stays open;
// the palette is 256 entries of (blue, green, red, reserved). False when the
// frame is smaller or libpng fails.
bool writePalettePng(std::FILE* file, const DrawTarget& target, const uint8_t* palette);

// Creates (or replaces) the file at path and writes the frame into it.
// Returns false with a message on failure.
bool writePalettePng(const std::string& path, const DrawTarget& target, const uint8_t* palette,
                     std::string* error);
