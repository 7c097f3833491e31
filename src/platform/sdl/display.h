// The pure parts of showing the frame on SDL: the palette as 32-bit pixels,
// the 8-bit frame converted through it, the window size and the pacing test.
#pragma once
#include <cstdint>

constexpr int32_t frameWidth = 640;
constexpr int32_t frameHeight = 480;

// The display palette (256 x blue, green, red, reserved) as opaque
// ARGB8888 pixels, the streaming texture's format.
void buildColourTable(const uint8_t* palette, uint32_t* table);

// Converts width x height palette indices into 32-bit pixels through the
// table. Both pitches are in bytes; rows may be padded on either side.
void convertFrame(const uint8_t* source, int32_t sourcePitch, int32_t width, int32_t height,
                  const uint32_t* table, uint8_t* destination, int32_t destinationPitch);

// The largest integer factor by which a 640x480 window fits into the given
// space, at least 1.
int32_t windowScale(int32_t spaceWidth, int32_t spaceHeight);

// The period of the 60 Hz display the game's speed is made for.
constexpr double retracePeriodMs = 1000.0 / 60.0;

// Whether presents that wait for vsync came this far apart (the median of
// several) because the display really runs at 60 Hz. A renderer that cannot
// vsync fakes it with whole-millisecond sleeps (16 ms, 62.5 Hz) and still
// reports vsync as on; a 75 or 144 Hz display is faster too.
bool isSixtyHertz(double medianIntervalMs);
