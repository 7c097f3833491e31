// State the kit keeps about the frame, shared by the SDL and headless
// platforms: the 8-bit frame in memory, the palettes, colours, the selected
// font and the last error. Not a game header: only platform code includes it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/frame.h"

struct DisplayMode;
struct Font;

struct SoftKit {
    DrawTarget target;                      // what the game draws into
    std::vector<uint8_t> buffer;            // the frame's bytes
    uint8_t storedPalette[256 * 4] = {};    // storePalette writes here (B, G, R, x)
    uint8_t displayPalette[256 * 4] = {};   // in effect on the shown frame
    bool paletteApplied = false;            // applyPalette since the last latch
    int32_t drawColor = 0;
    int32_t clearColor = 0;
    int32_t directAccess = 1;   // what directAccessType reports
    Font* font = nullptr;       // selected by selectFont
    int32_t lastError = 0;
    std::string lastErrorText;
};

SoftKit& softKit();

// (Re)creates the 640x480 8-bit frame, cleared to 0.
void createSoftFrame(int32_t width, int32_t height);

// The one display mode, the frame in memory: 640x480 at 8 bits exists on
// every display. findDisplayMode as the platforms answer it.
constexpr int32_t softFrameMode = 1;
int32_t findSoftFrameMode(DisplayMode* mode, int32_t width, int32_t height, int32_t bitsPerPixel);
// Takes over the applied palette as the display palette; returns true when
// it changed. The platforms call it when they show a frame.
bool latchDisplayPalette();
// Records an error for takeLastError/errorText.
void setLastError(int32_t code, const std::string& text);
// Releases the frame and forgets the selected font, which its owner frees (at shutdown).
void releaseSoftKit();
