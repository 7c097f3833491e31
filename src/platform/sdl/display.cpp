// Palette conversion, window scale and the 60 Hz test of the SDL display.
#include "platform/sdl/display.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

void buildColourTable(const uint8_t* palette, uint32_t* table)
{
    for (int32_t i = 0; i < 256; ++i) {
        const uint8_t* entry = palette + i * 4;
        const uint32_t blue = entry[0];
        const uint32_t green = entry[1];
        const uint32_t red = entry[2];
        table[i] = 0xff000000u | red << 16 | green << 8 | blue;
    }
}

void convertFrame(const uint8_t* source, int32_t sourcePitch, int32_t width, int32_t height,
                  const uint32_t* table, uint8_t* destination, int32_t destinationPitch)
{
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = source + static_cast<std::ptrdiff_t>(y) * sourcePitch;
        uint8_t* row = destination + static_cast<std::ptrdiff_t>(y) * destinationPitch;
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t pixel = table[in[x]];
            std::memcpy(row + x * 4, &pixel, 4);   // the locked rows need not be aligned
        }
    }
}

int32_t windowScale(int32_t spaceWidth, int32_t spaceHeight)
{
    return std::max(1, std::min(spaceWidth / frameWidth, spaceHeight / frameHeight));
}

bool isSixtyHertz(double medianIntervalMs)
{
    // 59.94 Hz and 60 Hz displays fall inside, 62.5 Hz (16.0 ms) does not.
    return medianIntervalMs > 16.35 && medianIntervalMs < 17.1;
}
