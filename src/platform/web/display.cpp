// The frame in the page: palette indices through the display palette into
// RGBA bytes, put into the canvas, which the page scales by a whole factor
// without smoothing.
#include <emscripten.h>

#include <vector>

#include "platform/common/softkit.h"
#include "platform/frame.h"
#include "platform/web/webinternal.h"

namespace {

struct Display {
    uint32_t colours[256] = {};   // palette index -> RGBA bytes as one little-endian word
    bool coloursBuilt = false;
    std::vector<uint32_t> rgba = std::vector<uint32_t>(webplatform::frameWidth * webplatform::frameHeight);
};

Display& display()
{
    static Display d;
    return d;
}

// Palette entries are blue, green, red, reserved; the canvas wants red,
// green, blue, alpha in memory order.
void buildColours(const uint8_t* palette, uint32_t* colours)
{
    for (int32_t i = 0; i < 256; ++i) {
        const uint8_t* entry = palette + i * 4;
        colours[i] = static_cast<uint32_t>(entry[2]) | static_cast<uint32_t>(entry[1]) << 8 |
                     static_cast<uint32_t>(entry[0]) << 16 | 0xff000000u;
    }
}

// clang-format off
EM_JS(void, pagePutFrame, (const uint32_t* rgba, int32_t width, int32_t height), {
    if (Module.page && Module.page.putFrame)
        Module.page.putFrame(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
});
// clang-format on

// clang-format off
EM_JS(void, pageLeaveFullScreen, (), {
    if (Module.page && Module.page.leaveFullScreen) Module.page.leaveFullScreen();
});
// clang-format on

}   // namespace

namespace webplatform {

void presentFrame(const DrawTarget& frame)
{
    Display& d = display();
    if (latchDisplayPalette() || !d.coloursBuilt) {
        buildColours(softKit().displayPalette, d.colours);
        d.coloursBuilt = true;
    }
    if (frame.pixels == nullptr)
        return;
    for (int32_t y = 0; y < frameHeight; ++y) {
        const uint8_t* in = frame.pixels + y * frame.bytesPerLine;
        uint32_t* out = d.rgba.data() + y * frameWidth;
        for (int32_t x = 0; x < frameWidth; ++x)
            out[x] = d.colours[in[x]];
    }
    pagePutFrame(d.rgba.data(), frameWidth, frameHeight);
    presentOverlay();
}

void leaveFullScreen()
{
    pageLeaveFullScreen();
}

}   // namespace webplatform
