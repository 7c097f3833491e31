// The page's app icons: the program's own icon, painted at the sizes the
// manifest names. Built for node beside the page's program (the web build
// has no PNG library); ./web's site assembly calls webIcon and writes the PNGs.
#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "platform/icon/icon.h"

// size x size RGBA pixels, valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* webIcon(int32_t size)
{
    static std::vector<uint8_t> pixels;
    pixels = paintIcon(size);
    return pixels.data();
}
