// What the window shows, against the frame: "show" puts a fixed frame that
// uses every palette entry on the screen (full screen, Alt+Enter for a
// window) until Esc, with a line of the overlay if asked; "compare" reads a
// screenshot of the window (xwd's format) and checks that it is that frame
// filling the largest 4:3 rectangle by the sharp fit (nearest neighbour to
// the whole factor above, then bilinear down), within the filter's
// rounding, or with --integer-scale at the largest whole scale, pixel for
// pixel; centred, black around it, the overlay's panel in its corner and
// nowhere else, also after the renderer's texture and device were lost.
// With --frame, the frame is a screenshot PNG of the key instead (a paused
// game's), and each --note a line of the overlay expected over it.
// "frame" checks that a screenshot PNG is the fixed frame itself, no
// overlay; "png" turns a screenshot into a PNG to look at.
//
//   picture_program show [--renderer] [--note TEXT] [platform and game words...]
//   picture_program compare SHOT.xwd [--integer-scale] [--frame PNG] [--note TEXT]... [--font FILE]
//   picture_program frame SHOT.png
//   picture_program png SHOT.xwd OUT.png
#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/common/overlay.h"
#include "platform/frame.h"
#include "platform/framework.h"
#include "platform/overlay.h"
#include "platform/sdl/sdlinternal.h"
#include "support/pngread.h"

namespace {

constexpr int32_t frameWidth = 640, frameHeight = 480;
// How far a channel of the sharp fit may lie from the exact bilinear value:
// renderers filter with a few bits of weight.
constexpr int32_t filterTolerance = 4;

DrawTarget* const* drawTarget = nullptr;
int32_t frames = 0;
std::string note;   // shown on the overlay while the program runs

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

uint32_t patternRgb(int32_t x, int32_t y)
{
    uint8_t entry[4];
    patternColour(patternIndex(x, y), entry);
    return uint32_t{entry[2]} << 16 | uint32_t{entry[1]} << 8 | entry[0];
}

// The frame the window should show, as 0xRRGGBB: the fixed pattern, or a
// screenshot PNG's.
std::vector<uint32_t> shownFrame;

uint32_t frameRgb(int32_t x, int32_t y)
{
    return shownFrame.empty() ? patternRgb(x, y) : shownFrame[static_cast<size_t>(y) * frameWidth + x];
}

bool readFramePng(const std::string& path)
{
    const PngImage image = readPng(path);
    if (!image.ok || image.width != frameWidth || image.height != frameHeight || image.palette.size() != 256)
        return false;
    shownFrame.resize(static_cast<size_t>(frameWidth) * frameHeight);
    for (size_t i = 0; i < shownFrame.size(); ++i) {
        const png_color& c = image.palette[image.pixels[i]];
        shownFrame[i] = uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue;
    }
    return true;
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
    if (!note.empty())
        announceSetting(note.c_str());   // again and again: it stays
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
    std::vector<const char*> words;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--renderer") == 0)
            sdlKeepRendererAlways(true);
        else if (std::strcmp(argv[i], "--note") == 0 && i + 1 < argc)
            note = argv[++i];
        else if (std::strcmp(argv[i], "-nodirectdraw") == 0)
            options.directDraw = 0;
        else
            words.push_back(argv[i]);
    }
    readDisplayWords(static_cast<int32_t>(words.size()), words.data());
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
    findDisplayMode(&mode, frameWidth, frameHeight, 8);
    if (setDisplayMode(mode, 0, 2, 1) == 0)
        abortWithMessage(errorText(takeLastError()));
    uint8_t palette[256 * 4];
    for (int32_t i = 0; i < 256; ++i)
        patternColour(i, palette + i * 4);
    storePalette(palette, 256, 0);
    applyPalette(256, 0, 1);
    return runLoop();
}

// --- Screenshots -----------------------------------------------------------------

uint32_t bigEndian(const std::vector<uint8_t>& data, size_t at)
{
    return uint32_t{data[at]} << 24 | uint32_t{data[at + 1]} << 16 | uint32_t{data[at + 2]} << 8 |
           data[at + 3];
}

int32_t maskShift(uint32_t mask)
{
    int32_t s = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// An xwd ZPixmap of 32 bits a pixel as 0xRRGGBB pixels.
struct Screenshot {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

bool readScreenshot(const char* path, Screenshot* shot)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (data.size() < 100)
        return false;
    const uint32_t headerSize = bigEndian(data, 0);
    const uint32_t format = bigEndian(data, 8);
    shot->width = static_cast<int32_t>(bigEndian(data, 16));
    shot->height = static_cast<int32_t>(bigEndian(data, 20));
    const bool mostSignificantFirst = bigEndian(data, 28) == 1;
    const uint32_t bitsPerPixel = bigEndian(data, 44);
    const size_t bytesPerLine = bigEndian(data, 48);
    const uint32_t masks[3] = {bigEndian(data, 56), bigEndian(data, 60), bigEndian(data, 64)};
    const uint32_t colourCount = bigEndian(data, 76);
    const size_t start = size_t{headerSize} + size_t{colourCount} * 12;
    if (format != 2 || bitsPerPixel != 32 ||
        start + bytesPerLine * static_cast<size_t>(shot->height) > data.size())
        return false;
    shot->pixels.resize(static_cast<size_t>(shot->width) * shot->height);
    for (int32_t y = 0; y < shot->height; ++y) {
        for (int32_t x = 0; x < shot->width; ++x) {
            const uint8_t* p =
                data.data() + start + static_cast<size_t>(y) * bytesPerLine + static_cast<size_t>(x) * 4;
            const uint32_t raw = mostSignificantFirst ? uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3]
                                                      : uint32_t{p[3]} << 24 | p[2] << 16 | p[1] << 8 | p[0];
            uint32_t rgb = 0;
            for (const uint32_t mask : masks)
                rgb = rgb << 8 | ((raw & mask) >> maskShift(mask) & 0xff);
            shot->pixels[static_cast<size_t>(y) * shot->width + x] = rgb;
        }
    }
    return true;
}

// --- What the window should show ---------------------------------------------------------

struct Rect {
    int32_t left = 0, top = 0, width = 0, height = 0;
    bool contains(int32_t x, int32_t y) const
    {
        return x >= left && y >= top && x < left + width && y < top + height;
    }
};

// The largest 4:3 rectangle, centred; sides rounded to the nearest pixel.
Rect largestFourByThree(int32_t width, int32_t height)
{
    Rect rect;
    if (width * 3 >= height * 4) {
        rect.height = height;
        rect.width = std::min(width, static_cast<int32_t>(std::lround(height * 4.0 / 3.0)));
    } else {
        rect.width = width;
        rect.height = std::min(height, static_cast<int32_t>(std::lround(width * 3.0 / 4.0)));
    }
    rect.left = (width - rect.width) / 2;
    rect.top = (height - rect.height) / 2;
    return rect;
}

// Along one axis: the two frame pixels an output pixel of the sharp fit
// mixes, and the second's share: bilinear sampling of the frame magnified
// by the whole factor at the output pixel's centre.
struct Mix {
    int32_t first = 0, second = 0;
    double share = 0;
};

Mix sharpMix(int32_t output, int32_t outputSize, int32_t frameSize, int32_t factor)
{
    const double magnified = static_cast<double>(frameSize) * factor;
    const double u = std::clamp((output + 0.5) * magnified / outputSize - 0.5, 0.0, magnified - 1);
    const int32_t below = static_cast<int32_t>(std::floor(u));
    const int32_t above = std::min(below + 1, static_cast<int32_t>(magnified) - 1);
    return Mix{below / factor, above / factor, u - below};
}

double channel(uint32_t rgb, int32_t shift)
{
    return static_cast<double>(rgb >> shift & 0xff);
}

uint32_t sharpPixel(const Rect& rect, int32_t x, int32_t y)
{
    const int32_t factor =
        std::max((rect.width + frameWidth - 1) / frameWidth, (rect.height + frameHeight - 1) / frameHeight);
    const Mix across = sharpMix(x - rect.left, rect.width, frameWidth, factor);
    const Mix down = sharpMix(y - rect.top, rect.height, frameHeight, factor);
    uint32_t result = 0;
    for (const int32_t shift : {16, 8, 0}) {
        const double top = channel(frameRgb(across.first, down.first), shift) * (1 - across.share) +
                           channel(frameRgb(across.second, down.first), shift) * across.share;
        const double bottom = channel(frameRgb(across.first, down.second), shift) * (1 - across.share) +
                              channel(frameRgb(across.second, down.second), shift) * across.share;
        const double value = top * (1 - down.share) + bottom * down.share;
        result |= static_cast<uint32_t>(std::lround(value)) << shift;
    }
    return result;
}

// The frame at the largest whole scale that fits, centred; an output
// smaller than the frame shows its middle.
struct Whole {
    Rect rect;
    int32_t scale = 1, sourceLeft = 0, sourceTop = 0;
};

Whole wholePlacement(int32_t width, int32_t height)
{
    Whole whole;
    whole.scale = std::max(1, std::min(width / frameWidth, height / frameHeight));
    whole.rect.width = std::min(width / whole.scale, frameWidth) * whole.scale;
    whole.rect.height = std::min(height / whole.scale, frameHeight) * whole.scale;
    whole.rect.left = (width - whole.rect.width) / 2;
    whole.rect.top = (height - whole.rect.height) / 2;
    whole.sourceLeft = (frameWidth - whole.rect.width / whole.scale) / 2;
    whole.sourceTop = (frameHeight - whole.rect.height / whole.scale) / 2;
    return whole;
}

uint32_t blendOver(uint32_t panel, uint32_t under)
{
    const double alpha = static_cast<double>(panel >> 24) / 255.0;
    uint32_t result = 0;
    for (const int32_t shift : {16, 8, 0})
        result |= static_cast<uint32_t>(
                      std::lround(channel(panel, shift) * alpha + channel(under, shift) * (1 - alpha)))
                  << shift;
    return result;
}

int32_t largestChannelDifference(uint32_t a, uint32_t b)
{
    int32_t largest = 0;
    for (const int32_t shift : {16, 8, 0})
        largest = std::max(largest, std::abs(static_cast<int32_t>(a >> shift & 0xff) -
                                             static_cast<int32_t>(b >> shift & 0xff)));
    return largest;
}

struct CompareOptions {
    bool wholeScales = false;
    std::vector<std::string> notes;   // the overlay's lines
    std::string font;
};

int compare(const char* path, const CompareOptions& options)
{
    Screenshot shot;
    if (!readScreenshot(path, &shot)) {
        std::fprintf(stderr, "%s: not a 32-bit ZPixmap screenshot\n", path);
        return 66;
    }
    const Whole whole = wholePlacement(shot.width, shot.height);
    const Rect picture = options.wholeScales ? whole.rect : largestFourByThree(shot.width, shot.height);
    OverlayImage panel;
    OverlaySpot spot;
    if (!options.notes.empty()) {
        Font* font = loadFontFile(options.font.c_str());
        if (font == nullptr) {
            std::fprintf(stderr, "%s: cannot read the font\n", options.font.c_str());
            return 66;
        }
        std::vector<OverlayLine> lines;
        for (const std::string& note : options.notes)
            lines.push_back(OverlayLine{note});
        drawOverlay(lines, font, overlayMaxWidth(picture.width, picture.height), &panel);
        spot = placeOverlay(picture.left, picture.top, picture.height, panel);
        freeFont(font);
    }
    const Rect panelRect{spot.left, spot.top, panel.width * spot.scale, panel.height * spot.scale};
    const int32_t tolerance = options.wholeScales ? 0 : filterTolerance;
    int64_t wrong = 0;
    int32_t largest = 0;
    std::string first;
    for (int32_t y = 0; y < shot.height; ++y) {
        for (int32_t x = 0; x < shot.width; ++x) {
            uint32_t want = 0;
            if (picture.contains(x, y) && options.wholeScales)
                want = frameRgb((x - picture.left) / whole.scale + whole.sourceLeft,
                                (y - picture.top) / whole.scale + whole.sourceTop);
            else if (picture.contains(x, y))
                want = sharpPixel(picture, x, y);
            if (panelRect.contains(x, y))
                want = blendOver(panel.pixels[static_cast<size_t>((y - spot.top) / spot.scale) * panel.width +
                                              (x - spot.left) / spot.scale],
                                 want);
            const uint32_t got = shot.at(x, y);
            const int32_t difference = largestChannelDifference(got, want);
            largest = std::max(largest, difference);
            if (difference > tolerance && wrong++ == 0) {
                char text[128];
                std::snprintf(text, sizeof text, "first at %d,%d: %06x, not %06x", x, y, got, want);
                first = text;
            }
        }
    }
    std::printf("picture %dx%d at %d,%d of %dx%d (%.1f %% of it), %s: %lld pixels off by more than %d "
                "(at most %d)%s%s%s\n",
                picture.width, picture.height, picture.left, picture.top, shot.width, shot.height,
                100.0 * picture.width * picture.height / (static_cast<double>(shot.width) * shot.height),
                options.wholeScales ? "whole scale" : "sharp fit", static_cast<long long>(wrong), tolerance,
                largest, panel.width > 0 ? ", with the overlay" : "", wrong != 0 ? "; " : "", first.c_str());
    return wrong == 0 ? 0 : 1;
}

// A screenshot PNG of the key must be the frame itself.
int compareFrame(const char* path)
{
    const PngImage image = readPng(path);
    if (!image.ok || image.width != frameWidth || image.height != frameHeight ||
        image.palette.size() != 256) {
        std::fprintf(stderr, "%s: not a 640x480 palette PNG\n", path);
        return 1;
    }
    int64_t wrong = 0;
    for (int32_t y = 0; y < frameHeight; ++y) {
        for (int32_t x = 0; x < frameWidth; ++x) {
            const png_color& c = image.palette[image.pixels[static_cast<size_t>(y) * frameWidth + x]];
            if ((uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue) != patternRgb(x, y))
                ++wrong;
        }
    }
    std::printf("screenshot: %lld pixels differ from the frame\n", static_cast<long long>(wrong));
    return wrong == 0 ? 0 : 1;
}

int toPng(const char* in, const char* out)
{
    Screenshot shot;
    if (!readScreenshot(in, &shot))
        return 66;
    std::FILE* file = std::fopen(out, "wb");
    if (file == nullptr)
        return 73;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return 73;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(shot.width), static_cast<png_uint_32>(shot.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(static_cast<size_t>(shot.width) * 3);
    for (int32_t y = 0; y < shot.height; ++y) {
        for (int32_t x = 0; x < shot.width; ++x)
            for (int32_t c = 0; c < 3; ++c)
                row[static_cast<size_t>(x) * 3 + c] = static_cast<uint8_t>(shot.at(x, y) >> (16 - 8 * c));
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 ? 0 : 73;
}

}   // namespace

int main(int argc, char** argv)
{
    const std::string command = argc >= 2 ? argv[1] : "";
    if (command == "show")
        return show(argc, argv);
    if (command == "compare" && argc >= 3) {
        CompareOptions options;
        for (int i = 3; i < argc; ++i) {
            const std::string word = argv[i];
            if (word == "--integer-scale")
                options.wholeScales = true;
            else if (word == "--note" && i + 1 < argc)
                options.notes.push_back(argv[++i]);
            else if (word == "--frame" && i + 1 < argc && !readFramePng(argv[++i])) {
                std::fprintf(stderr, "%s: not a 640x480 palette PNG\n", argv[i]);
                return 66;
            } else if (word == "--font" && i + 1 < argc)
                options.font = argv[++i];
        }
        return compare(argv[2], options);
    }
    if (command == "frame" && argc == 3)
        return compareFrame(argv[2]);
    if (command == "png" && argc == 4)
        return toPng(argv[2], argv[3]);
    std::fputs("usage: picture_program show [--renderer] [--note TEXT] [words...]\n"
               "       picture_program compare SHOT.xwd [--integer-scale] [--frame PNG] [--note TEXT]... "
               "[--font FILE]\n"
               "       picture_program frame SHOT.png | png SHOT.xwd OUT.png\n",
               stderr);
    return 64;
}
