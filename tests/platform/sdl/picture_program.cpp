// What the window shows, against the frame: "show" puts a fixed frame that
// uses every palette entry on the screen (full screen, Alt+Enter for a
// window) until Esc; "compare" reads a screenshot of the window (xwd's
// format) and checks that it is that frame scaled by the whole factor,
// pixel for pixel, centred, black around it, also after the renderer's
// texture and device were lost.
//
//   picture_program show [--renderer] [game options...]
//   picture_program compare SHOT.xwd
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/frame.h"
#include "platform/framework.h"
#include "platform/sdl/display.h"
#include "platform/sdl/sdlinternal.h"

namespace {

DrawTarget* const* drawTarget = nullptr;
int32_t frames = 0;

uint8_t patternIndex(int32_t x, int32_t y)
{
    return static_cast<uint8_t>((x + 3 * y + ((x * y) >> 7)) & 255);
}

// Blue, green, red: a different colour for every entry.
void patternColour(int32_t index, uint8_t* entry)
{
    entry[0] = static_cast<uint8_t>(index);
    entry[1] = static_cast<uint8_t>(255 - index);
    entry[2] = static_cast<uint8_t>((index * 37 + 11) & 255);
    entry[3] = 0;
}

void say(const char* text, int32_t value)
{
    std::printf("%s %d\n", text, value);
    std::fflush(stdout);
}

void draw()
{
    DrawTarget& frame = **drawTarget;
    lockFrame();
    for (int32_t y = 0; y < frame.height; ++y)
        for (int32_t x = 0; x < frame.width; ++x)
            frame.pixels[y * frame.bytesPerLine + x] = patternIndex(x, y);
    unlockFrame();
    showFrame(1);
    ++frames;
    // The picture must survive what a driver may do to the renderer: its
    // texture lost, or the whole device.
    if (frames == 4 || frames == 6) {
        SDL_Event event{};
        event.type = frames == 4 ? SDL_RENDER_TARGETS_RESET : SDL_RENDER_DEVICE_RESET;
        SDL_PushEvent(&event);
    }
    if (frames != 10)
        return;
    std::printf("path %s\n", sdlDisplayPath());
    std::fflush(stdout);
}

void keyDown(const InputEvent& event)
{
    if ((event.message & 0xff) == 27)
        endLoop();
}

void modeSwitch(int32_t mode, int32_t)
{
    say("mode", mode);
}
int32_t suspend(int32_t)
{
    return 1;
}
void update() {}

int show(int argc, char** argv)
{
    DriverOptions options;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--renderer") == 0)
            sdlKeepRendererAlways(true);
        if (std::strcmp(argv[i], "-nodirectdraw") == 0)
            options.directDraw = 0;
    }
    setDisplayDrivers(options);
    drawTarget = startFramework("skeleton");
    if (drawTarget == nullptr)
        abortWithMessage(errorText(takeLastError()));
    setDrawHandler(draw);
    setUpdateHandler(update);
    setKeyDownHandler(keyDown);
    setModeSwitchHandler(modeSwitch);
    setSuspendHandler(suspend);
    DisplayMode mode;
    findDisplayMode(&mode, 640, 480, 8);
    if (setDisplayMode(mode, 0, 2, 1) == 0)
        abortWithMessage(errorText(takeLastError()));
    uint8_t palette[256 * 4];
    for (int32_t i = 0; i < 256; ++i)
        patternColour(i, palette + i * 4);
    storePalette(palette, 256, 0);
    applyPalette(256, 0, 1);
    return runLoop();
}

uint32_t bigEndian(const std::vector<uint8_t>& data, size_t at)
{
    return uint32_t{data[at]} << 24 | uint32_t{data[at + 1]} << 16 | uint32_t{data[at + 2]} << 8 |
           data[at + 3];
}

// The colour at (x, y) of an xwd ZPixmap of 32 bits a pixel, as 0xRRGGBB.
struct Screenshot {
    int32_t width = 0, height = 0, bytesPerLine = 0;
    bool mostSignificantFirst = false;
    uint32_t redMask = 0, greenMask = 0, blueMask = 0;
    const uint8_t* pixels = nullptr;

    static int32_t shift(uint32_t mask)
    {
        int32_t s = 0;
        while (mask != 0 && (mask & 1) == 0) {
            mask >>= 1;
            ++s;
        }
        return s;
    }

    uint32_t at(int32_t x, int32_t y) const
    {
        const uint8_t* p = pixels + static_cast<size_t>(y) * bytesPerLine + static_cast<size_t>(x) * 4;
        const uint32_t raw = mostSignificantFirst ? uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3]
                                                  : uint32_t{p[3]} << 24 | p[2] << 16 | p[1] << 8 | p[0];
        const uint32_t red = (raw & redMask) >> shift(redMask);
        const uint32_t green = (raw & greenMask) >> shift(greenMask);
        const uint32_t blue = (raw & blueMask) >> shift(blueMask);
        return red << 16 | green << 8 | blue;
    }
};

int compare(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (data.size() < 100) {
        std::fprintf(stderr, "%s: not a screenshot\n", path);
        return 66;
    }
    const uint32_t headerSize = bigEndian(data, 0);
    const uint32_t format = bigEndian(data, 8);
    Screenshot shot;
    shot.width = static_cast<int32_t>(bigEndian(data, 16));
    shot.height = static_cast<int32_t>(bigEndian(data, 20));
    shot.mostSignificantFirst = bigEndian(data, 28) == 1;
    const uint32_t bitsPerPixel = bigEndian(data, 44);
    shot.bytesPerLine = static_cast<int32_t>(bigEndian(data, 48));
    shot.redMask = bigEndian(data, 56);
    shot.greenMask = bigEndian(data, 60);
    shot.blueMask = bigEndian(data, 64);
    const uint32_t colourCount = bigEndian(data, 76);
    const size_t start = size_t{headerSize} + size_t{colourCount} * 12;
    if (format != 2 || bitsPerPixel != 32 ||
        start + static_cast<size_t>(shot.bytesPerLine) * shot.height > data.size()) {
        std::fprintf(stderr, "%s: not a 32-bit ZPixmap screenshot\n", path);
        return 66;
    }
    shot.pixels = data.data() + start;

    const FramePlacement place = placeFrame(shot.width, shot.height);
    int64_t wrong = 0;
    std::string first;
    for (int32_t y = 0; y < shot.height; ++y) {
        for (int32_t x = 0; x < shot.width; ++x) {
            const int32_t frameX = (x - place.left) / place.scale, frameY = (y - place.top) / place.scale;
            const bool inside =
                x >= place.left && y >= place.top && frameX < place.width && frameY < place.height;
            uint32_t want = 0;
            if (inside) {
                uint8_t entry[4];
                patternColour(patternIndex(frameX + place.sourceLeft, frameY + place.sourceTop), entry);
                want = uint32_t{entry[2]} << 16 | uint32_t{entry[1]} << 8 | entry[0];
            }
            const uint32_t got = shot.at(x, y);
            if (got != want && wrong++ == 0) {
                char text[128];
                std::snprintf(text, sizeof text, "first at %d,%d: %06x, not %06x", x, y, got, want);
                first = text;
            }
        }
    }
    std::printf("picture %dx%d at %dx: %lld pixels differ%s%s\n", shot.width, shot.height, place.scale,
                static_cast<long long>(wrong), wrong != 0 ? ", " : "", first.c_str());
    return wrong == 0 ? 0 : 1;
}

}   // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "show") == 0)
        return show(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "compare") == 0)
        return compare(argv[2]);
    std::fputs("usage: picture_program show [--renderer] [-nodirectdraw] | compare SHOT.xwd\n", stderr);
    return 64;
}
