// The SDL platform's tables: key codes, window scale, frame conversion and the 60 Hz test.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/sdl/display.h"
#include "platform/sdl/keys.h"

namespace {

// Feeds literal values and small hand-filled buffers to the platform's lookup and conversion
// functions and compares what comes back; the tests themselves open no window. Key tests cover
// scan codes, held keys and characters. Display tests cover the window scale, the two steps from
// palette to converted frame, and the frame-time check. Tables of cases are walked in a loop with
// a message naming the failing entry.
TEST(SdlKeys, ScancodesGiveSetOneCodes)
{
    // Keypad 8, 2, 4 and 6 expect the same codes as the arrows, and Print Screen expects 0, the
    // answer for a key without a code here.
    const struct {
        SDL_Scancode sdl;
        int32_t set1;
    } cases[] = {
        {SDL_SCANCODE_UP, 72},    {SDL_SCANCODE_DOWN, 80},   {SDL_SCANCODE_LEFT, 75},
        {SDL_SCANCODE_RIGHT, 77}, {SDL_SCANCODE_SPACE, 57},  {SDL_SCANCODE_KP_8, 72},
        {SDL_SCANCODE_KP_2, 80},  {SDL_SCANCODE_KP_4, 75},   {SDL_SCANCODE_KP_6, 77},
        {SDL_SCANCODE_ESCAPE, 1}, {SDL_SCANCODE_RETURN, 28}, {SDL_SCANCODE_C, 46},
        {SDL_SCANCODE_G, 34},     {SDL_SCANCODE_T, 20},      {SDL_SCANCODE_PRINTSCREEN, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(set1ScanCode(c.sdl), c.set1) << SDL_GetScancodeName(c.sdl);
}

TEST(SdlKeys, HeldKeysReadBothClustersOnce)
{
    std::vector<uint8_t> state(SDL_NUM_SCANCODES, 0);
    // The stale 99 must be gone after the call: the list is replaced, not added to.
    std::vector<int32_t> held{99};
    heldScanCodes(state.data(), SDL_NUM_SCANCODES, &held);
    EXPECT_TRUE(held.empty());
    // Keypad 8 and Up both map to 72, so two set bytes must yield a single 72.
    state[SDL_SCANCODE_KP_8] = 1;
    state[SDL_SCANCODE_UP] = 1;
    state[SDL_SCANCODE_SPACE] = 1;
    heldScanCodes(state.data(), SDL_NUM_SCANCODES, &held);
    EXPECT_EQ(held, (std::vector<int32_t>{57, 72}));
    // The count is an exclusive bound: Up's own index equals it and is left out although its byte
    // is set, while Space lies below it and stays.
    heldScanCodes(state.data(), SDL_SCANCODE_UP, &held);   // both arrow keys beyond the state array
    EXPECT_EQ(held, (std::vector<int32_t>{57}));
    heldScanCodes(nullptr, 0, &held);
    EXPECT_TRUE(held.empty());
}

TEST(SdlKeys, KeyPressesGiveCharacterCodes)
{
    // Caps Lock and Shift cancel out, Ctrl leaves the letter as it is, and keys that type nothing
    // give 0.
    const struct {
        SDL_Keycode key;
        uint16_t mod;
        int32_t code;
    } cases[] = {
        {SDLK_RETURN, KMOD_NONE, 13}, {SDLK_KP_ENTER, KMOD_NONE, 13},
        {SDLK_ESCAPE, KMOD_NONE, 27}, {SDLK_c, KMOD_NONE, 'c'},
        {SDLK_g, KMOD_NONE, 'g'},     {SDLK_t, KMOD_NONE, 't'},
        {SDLK_t, KMOD_LSHIFT, 'T'},   {SDLK_t, KMOD_RSHIFT, 'T'},
        {SDLK_g, KMOD_CAPS, 'G'},     {SDLK_g, KMOD_CAPS | KMOD_LSHIFT, 'g'},
        {SDLK_c, KMOD_LCTRL, 'c'},    {SDLK_1, KMOD_NONE, '1'},
        {SDLK_SPACE, KMOD_NONE, ' '}, {SDLK_UP, KMOD_NONE, 0},
        {SDLK_F1, KMOD_NONE, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(characterCode(c.key, c.mod), c.code) << SDL_GetKeyName(c.key) << " mod " << c.mod;
}

TEST(SdlDisplay, WindowIsTheLargestMultipleThatFits)
{
    // The scale is the smaller of width / 640 and height / 480, rounded down, and at least 1. For
    // 2560x1440 that is min(4, 3) = 3; at 1279x960 one missing column drops it from 2 to 1.
    const struct {
        int32_t w, h, scale;
    } cases[] = {
        {1920, 1080, 2}, {1920, 1040, 2}, {1280, 960, 2}, {1279, 960, 1}, {2560, 1440, 3}, {3840, 2160, 4},
        {800, 600, 1},   {640, 480, 1},   {320, 200, 1},  {0, 0, 1},      {1920, 950, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(windowScale(c.w, c.h), c.scale) << c.w << "x" << c.h;
}

TEST(SdlDisplay, FrameGoesThroughThePaletteRespectingBothPitches)
{
    uint8_t palette[256 * 4] = {};
    for (int i = 0; i < 256; ++i) {
        palette[i * 4 + 0] = static_cast<uint8_t>(i);         // blue
        palette[i * 4 + 1] = static_cast<uint8_t>(255 - i);   // green
        palette[i * 4 + 2] = static_cast<uint8_t>(i / 2);     // red
        palette[i * 4 + 3] = 0x55;                            // reserved: not shown
    }
    uint32_t table[256];
    buildColourTable(palette, table);
    EXPECT_EQ(table[0], 0xff00ff00u);
    // Entry 200 holds blue 200, green 55 and red 100; the top byte is ff although the palette's
    // fourth byte is 0x55.
    EXPECT_EQ(table[200], 0xff000000u | 100u << 16 | 55u << 8 | 200u);

    // Each source row has 3 spare bytes and each destination row 12, so code that took the width
    // for the pitch would drift from the second row on.
    const int32_t width = 5, height = 3, sourcePitch = 8, destinationPitch = 5 * 4 + 12;
    std::vector<uint8_t> source(sourcePitch * height, 0xee);
    // Pixel values run from 0 to 104 without repeats, so the 0xee filler (238) cannot pass for a
    // pixel.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            source[y * sourcePitch + x] = static_cast<uint8_t>(y * 50 + x);
    std::vector<uint8_t> destination(destinationPitch * height, 0xcd);
    convertFrame(source.data(), sourcePitch, width, height, table, destination.data(), destinationPitch);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t pixel;
            // Copying the bytes avoids reading a uint32_t through a pointer into a byte buffer.
            std::memcpy(&pixel, &destination[y * destinationPitch + x * 4], 4);
            EXPECT_EQ(pixel, table[y * 50 + x]) << x << "," << y;
        }
        for (int pad = width * 4; pad < destinationPitch; ++pad)
            EXPECT_EQ(destination[y * destinationPitch + pad], 0xcd) << "padding written in row " << y;
    }
}

TEST(SdlDisplay, SixtyHertzIsToldFromFakedAndFasterVsync)
{
    EXPECT_TRUE(isSixtyHertz(1000.0 / 60.0));
    EXPECT_TRUE(isSixtyHertz(1000.0 / 59.94));
    // Only about 0.67 ms below a true 16.67 ms frame, so the tolerance has to be narrower than
    // that.
    EXPECT_FALSE(isSixtyHertz(16.0));   // SDL's whole-millisecond fake, 62.5 Hz
    EXPECT_FALSE(isSixtyHertz(1000.0 / 75.0));
    EXPECT_FALSE(isSixtyHertz(1000.0 / 144.0));
    EXPECT_FALSE(isSixtyHertz(1000.0 / 30.0));
    EXPECT_FALSE(isSixtyHertz(0.2));   // no wait at all
}

}   // namespace
