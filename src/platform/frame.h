// The frame being drawn and what the kit draws into it: palette, clear,
// text, pixels, direct access, and showing the finished frame.
#pragma once
#include <cstdint>

// The frame being drawn: 640x480, one palette index per byte.
struct DrawTarget {
    uint8_t* pixels = nullptr;
    int32_t bitsPerPixel = 8;
    int32_t bytesPerLine = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Shows the finished frame; with waitForRetrace 1 it waits for the next
// vertical retrace of a 60 Hz display.
void showFrame(int32_t waitForRetrace);

// Palette entries are 4 bytes each: blue, green, red, reserved.
void storePalette(const uint8_t* entries, int32_t count, int32_t first);
// The stored entries take effect from the next shown frame.
void applyPalette(int32_t count, int32_t first, int32_t waitForRetrace);

void setDrawColor(int32_t index);
void setClearColor(int32_t index);
void clearFrame();

// Draws text in the draw colour with the selected font; (x, y) is the
// top-left of the first character's cell. Nothing without a font.
void drawTextAt(int32_t x, int32_t y, const char* text);

void beginPlot();
void plotPixel(int32_t x, int32_t y);   // in the draw colour; off-frame pixels are skipped
void endPlot();

// Direct writes through the frame's pixels are allowed between these.
void lockFrame();
void unlockFrame();

// 0 when the frame cannot be written directly.
int32_t directAccessType(const DrawTarget* target);
