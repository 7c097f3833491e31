// Bitmaps and fonts as the kit loads them from files.
#pragma once
#include <cstdint>

struct Bitmap {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    int32_t bytesPerLine = 0;
    uint8_t* pixels = nullptr;       // top row first
    int32_t hasPalette = 0;          // the file carried a palette
    uint8_t palette[256 * 4] = {};   // blue, green, red, reserved
};

// Loads a Windows BMP. Returns null when the file is missing or unreadable
// (takeLastError/errorText tell why).
Bitmap* loadBitmapFile(const char* name, int32_t withPalette);
void freeBitmap(Bitmap* bitmap);

struct Font;

// Loads a bitmap font (Windows 2.x .FNT among others); null when missing or unreadable.
Font* loadFontFile(const char* name);
void freeFont(Font* font);
// Makes the font current for drawTextAt; 0 only for invalid font data.
// A null font selects nothing.
int32_t selectFont(Font* font);
