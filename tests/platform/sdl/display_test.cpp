// Drawing the frame in software: the colour table for the window's format,
// scaling while converting (by whole factors and by the sharp fit), where
// the picture sits in the window, the overlay blended on, the window scale
// with decorations and the software-rasteriser test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/sdl/display.h"
#include "platform/sdl/sharpfit.h"

namespace {

uint32_t pixelAt(const std::vector<uint8_t>& image, int32_t pitch, int32_t x, int32_t y)
{
    uint32_t pixel = 0;
    std::memcpy(&pixel, &image[static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 4], 4);
    return pixel;
}

TEST(SdlSoftwareDisplay, ColourTableFollowsTheWindowsFormat)
{
    uint8_t palette[256 * 4] = {};
    palette[9 * 4 + 0] = 0x11;   // blue
    palette[9 * 4 + 1] = 0x22;   // green
    palette[9 * 4 + 2] = 0x33;   // red
    palette[9 * 4 + 3] = 0x44;   // reserved: never shown
    uint32_t table[256];
    buildColourTable(palette, table, 16, 8, 0, 0);   // XRGB8888, X11's usual
    EXPECT_EQ(table[9], 0x00332211u);
    EXPECT_EQ(table[0], 0u);
    buildColourTable(palette, table, 0, 8, 16, 0xff000000u);   // ABGR8888
    EXPECT_EQ(table[9], 0xff112233u);
    uint32_t classic[256];
    buildColourTable(palette, classic);
    buildColourTable(palette, table, 16, 8, 0, 0xff000000u);   // ARGB8888: as the texture's
    EXPECT_EQ(std::memcmp(table, classic, sizeof table), 0);
}

// Every output pixel is the frame's pixel under it at the scale; padding
// beyond each row is left alone. Destinations whose rows start 16-byte
// aligned take the streaming stores at scales 1 and 2, others the plain
// loop: both are checked, with widths that leave a tail.
TEST(SdlSoftwareDisplay, ScalingWhileConvertingRepeatsEachPixelAsABlock)
{
    uint32_t table[256];
    for (uint32_t i = 0; i < 256; ++i)
        table[i] = 0xff000000u | i * 0x010203u;
    for (const int32_t width : {7, 8, 13}) {
        const int32_t height = 3, sourcePitch = 17;
        std::vector<uint8_t> source(static_cast<size_t>(sourcePitch) * height, 0xee);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                source[static_cast<size_t>(y) * sourcePitch + x] = static_cast<uint8_t>(y * 40 + x * 3);
        for (const int32_t scale : {1, 2, 3, 4}) {
            for (const bool aligned : {false, true}) {
                const int32_t rowBytes = width * scale * 4;
                const int32_t pitch = aligned ? (rowBytes + 15) / 16 * 16 + 16 : rowBytes + 20;
                std::vector<uint8_t> storage(static_cast<size_t>(pitch) * height * scale + 32, 0xcd);
                const size_t skew =
                    aligned ? (16 - reinterpret_cast<uintptr_t>(storage.data()) % 16) % 16 : 1;
                uint8_t* out = storage.data() + skew;
                convertScaled(source.data(), sourcePitch, width, height, table, scale, out, pitch);
                const std::vector<uint8_t> image(out, out + static_cast<size_t>(pitch) * height * scale);
                const std::string what = "width " + std::to_string(width) + " scale " +
                                         std::to_string(scale) + (aligned ? " aligned" : " unaligned");
                for (int32_t y = 0; y < height * scale; ++y) {
                    for (int32_t x = 0; x < width * scale; ++x)
                        ASSERT_EQ(pixelAt(image, pitch, x, y),
                                  table[source[(y / scale) * sourcePitch + x / scale]])
                            << what << " at " << x << "," << y;
                    for (int32_t pad = rowBytes; pad < pitch; ++pad)
                        ASSERT_EQ(image[static_cast<size_t>(y) * pitch + pad], 0xcd) << what << " row " << y;
                }
            }
        }
    }
}

TEST(SdlSoftwareDisplay, FrameIsCentredAtTheLargestScaleThatFits)
{
    const struct {
        int32_t w, h;
        FramePlacement place;
    } cases[] = {
        {640, 480, {1, 0, 0, 0, 0, 640, 480}},       {1280, 960, {2, 0, 0, 0, 0, 640, 480}},
        {1920, 1080, {2, 320, 60, 0, 0, 640, 480}},  {1279, 1000, {1, 319, 260, 0, 0, 640, 480}},
        {3840, 2160, {4, 640, 120, 0, 0, 640, 480}}, {2560, 1440, {3, 320, 0, 0, 0, 640, 480}},
        {600, 400, {1, 0, 0, 20, 40, 600, 400}},   // smaller than the frame: its middle
        {641, 479, {1, 0, 0, 0, 0, 640, 479}},       {0, 0, {1, 0, 0, 320, 240, 0, 0}},
    };
    for (const auto& c : cases) {
        const FramePlacement got = placeFrame(c.w, c.h);
        const FramePlacement& want = c.place;
        EXPECT_EQ(got.scale, want.scale) << c.w << "x" << c.h;
        EXPECT_EQ(got.left, want.left) << c.w << "x" << c.h;
        EXPECT_EQ(got.top, want.top) << c.w << "x" << c.h;
        EXPECT_EQ(got.sourceLeft, want.sourceLeft) << c.w << "x" << c.h;
        EXPECT_EQ(got.sourceTop, want.sourceTop) << c.w << "x" << c.h;
        EXPECT_EQ(got.width, want.width) << c.w << "x" << c.h;
        EXPECT_EQ(got.height, want.height) << c.w << "x" << c.h;
    }
}

// The largest 4:3 rectangle, centred: bars only on the long side.
TEST(SdlSharpFit, PictureFillsTheLargestFourByThreeRectangle)
{
    const struct {
        int32_t w, h;
        PictureRect rect;
        int32_t factor;
    } cases[] = {
        {1366, 768, {171, 0, 1024, 768}, 2}, {1920, 1080, {240, 0, 1440, 1080}, 3},
        {1280, 1024, {0, 32, 1280, 960}, 2}, {640, 480, {0, 0, 640, 480}, 1},
        {1001, 777, {0, 13, 1001, 751}, 2},   // taller than 4:3: bars above and below
        {390, 844, {0, 275, 390, 293}, 1},    // a phone held upright
        {1281, 961, {0, 0, 1281, 961}, 3},    // just above 2x: through 3x
        {1000, 1, {499, 0, 1, 1}, 1},        {0, 0, {0, 0, 1, 1}, 1},
    };
    for (const auto& c : cases) {
        const PictureRect got = fitPicture(c.w, c.h);
        const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h);
        EXPECT_EQ(got.left, c.rect.left) << what;
        EXPECT_EQ(got.top, c.rect.top) << what;
        EXPECT_EQ(got.width, c.rect.width) << what;
        EXPECT_EQ(got.height, c.rect.height) << what;
        EXPECT_EQ(sharpFactor(got.width, got.height), c.factor) << what;
    }
}

// Each output pixel shows the frame pixel under its centre; only a pixel
// whose centre lies within half a magnified pixel of a texel edge mixes in
// the next, so at most one pixel an edge, and none at whole multiples.
TEST(SdlSharpFit, OnlyPixelsOnTexelEdgesAreMixed)
{
    for (const int32_t size : {640, 1024, 1280, 1441, 1920, 1001, 500}) {
        const int32_t factor = sharpFactor(size, 1);
        const std::vector<SharpTap> taps = sharpTaps(640, size, factor);
        ASSERT_EQ(taps.size(), static_cast<size_t>(size));
        std::vector<int32_t> mixedOnEdge(640, 0);
        for (int32_t x = 0; x < size; ++x) {
            const SharpTap tap = taps[static_cast<size_t>(x)];
            const double centre = (x + 0.5) * 640.0 / size;   // in frame pixels
            EXPECT_GE(tap.first, static_cast<int32_t>(centre) - 1) << size << " at " << x;
            EXPECT_LE(tap.first, static_cast<int32_t>(centre)) << size << " at " << x;
            EXPECT_GE(tap.weight, 0);
            EXPECT_LT(tap.weight, 256);
            if (tap.weight != 0 && size >= 640)
                ++mixedOnEdge[static_cast<size_t>(tap.first)];
        }
        for (const int32_t mixed : mixedOnEdge)
            EXPECT_LE(mixed, 1) << size;
        if (size % 640 == 0) {
            for (int32_t x = 0; x < size; ++x)
                EXPECT_EQ(taps[static_cast<size_t>(x)].weight, 0) << size << " at " << x;
        }
    }
    // 1024 from 640 through 1280: pixel 2's centre is 1.375 magnified
    // pixels in, between frame pixels 0 and 1, three eighths of the way.
    const std::vector<SharpTap> taps = sharpTaps(640, 1024, 2);
    EXPECT_EQ(taps[0].first, 0);
    EXPECT_EQ(taps[0].weight, 0);
    EXPECT_EQ(taps[1].first, 0);
    EXPECT_EQ(taps[1].weight, 96);
    EXPECT_EQ(taps[1023].first, 639);
}

TEST(SdlSharpFit, PixelsMixChannelByChannel)
{
    EXPECT_EQ(mixPixels(0xff204060u, 0x00a0c0e0u, 0), 0xff204060u);
    EXPECT_EQ(mixPixels(0xff204060u, 0x00a0c0e0u, 128), 0x806080a0u);
    EXPECT_EQ(mixPixels(0x00000000u, 0xffffffffu, 64), 0x40404040u);
    EXPECT_EQ(mixPixels(0xffffffffu, 0xffffffffu, 255), 0xffffffffu);
}

// The software scaler against the taps applied pixel by pixel, for sizes
// with bars, odd ones, whole multiples and one below the frame; into rows
// that start anywhere and a padding that stays.
TEST(SdlSharpFit, SoftwareScalingFollowsTheTaps)
{
    std::vector<uint8_t> frame(640 * 480);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<uint8_t>(i * 7 + i / 640 * 13);
    uint32_t table[256];
    for (uint32_t i = 0; i < 256; ++i)
        table[i] = 0xff000000u | (i * 0x00030507u & 0x00ffffffu);
    SharpScaler scaler;
    for (const auto& [width, height] :
         {std::pair{1024, 768}, {1440, 1080}, {1001, 751}, {1280, 960}, {533, 400}}) {
        const int32_t factor = sharpFactor(width, height);
        const std::vector<SharpTap> columns = sharpTaps(640, width, factor);
        const std::vector<SharpTap> rows = sharpTaps(480, height, factor);
        const int32_t pitch = width * 4 + 12;
        std::vector<uint8_t> storage(static_cast<size_t>(pitch) * height + 8, 0xcd);
        uint8_t* out = storage.data() + 4;
        prepareSharpScaler(scaler, 640, 480, width, height);
        convertSharp(scaler, frame.data(), 640, table, out, pitch);
        const auto at = [&](int32_t x, int32_t y) {
            return table[frame[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)]];
        };
        for (int32_t y = 0; y < height; ++y) {
            const SharpTap down = rows[static_cast<size_t>(y)];
            for (int32_t x = 0; x < width; ++x) {
                const SharpTap across = columns[static_cast<size_t>(x)];
                const int32_t right = std::min(across.first + 1, 639), below = std::min(down.first + 1, 479);
                const uint32_t top =
                    mixPixels(at(across.first, down.first), at(right, down.first), across.weight);
                const uint32_t bottom = mixPixels(at(across.first, below), at(right, below), across.weight);
                ASSERT_EQ(pixelAt(storage, pitch, x + 1, y), mixPixels(top, bottom, down.weight))
                    << width << "x" << height << " at " << x << "," << y;
            }
            for (int32_t pad = width * 4 + 4; pad < pitch; ++pad)
                ASSERT_EQ(storage[static_cast<size_t>(y) * pitch + pad], 0xcd) << width << "x" << height;
        }
    }
}

// The overlay's panel: transparent pixels leave the picture, opaque ones
// replace it in the window's format, others mix; each panel pixel a block
// at the scale, cut at the clip.
TEST(SdlSoftwareDisplay, OverlayBlendsInTheWindowsFormat)
{
    const uint32_t panel[] = {0x00ffffffu, 0xff102030u, 0x80ffffffu, 0xff000000u};   // 2 x 2
    const int32_t pitch = 5 * 4;
    std::vector<uint8_t> image(static_cast<size_t>(pitch) * 5);
    for (size_t i = 0; i < image.size(); i += 4) {
        const uint32_t grey = 0x00404040u;
        std::memcpy(&image[i], &grey, 4);
    }
    blendOverlay(panel, 2, 2, 2, image.data(), pitch, 3, 4, 0, 8, 16);   // red lowest: XBGR
    EXPECT_EQ(pixelAt(image, pitch, 0, 0), 0x00404040u);                 // transparent
    EXPECT_EQ(pixelAt(image, pitch, 2, 1), 0x00302010u);                 // opaque, channels swapped
    EXPECT_EQ(pixelAt(image, pitch, 1, 2), 0x00a0a0a0u);                 // half white over grey
    EXPECT_EQ(pixelAt(image, pitch, 2, 3), 0x00000000u);
    EXPECT_EQ(pixelAt(image, pitch, 3, 3), 0x00404040u);   // beyond the clip
    EXPECT_EQ(pixelAt(image, pitch, 0, 4), 0x00404040u);
}

// The usable desktop less the title bar and borders.
TEST(SdlSoftwareDisplay, WindowScaleCountsTheDecorations)
{
    const struct {
        int32_t w, h, borderW, borderH, scale;
    } cases[] = {
        {1280, 960, 0, 0, 2},                              // decorations not known yet
        {1280, 960, 2, 23, 1},                             // a title bar: 2x would reach under the desktop
        {1920, 1080, 2, 23, 2},  {1920, 1040, 8, 31, 2},   // a panel takes 40 rows
        {2560, 1440, 10, 30, 2},                           // 3x is 1440 rows: no room for the title bar
        {3840, 2160, 2, 23, 4},  {700, 500, 2, 23, 1},     // never below 1x
        {1280, 960, -5, -5, 2},                            // nonsense decorations count as none
    };
    for (const auto& c : cases)
        EXPECT_EQ(windowScale(c.w, c.h, c.borderW, c.borderH), c.scale)
            << c.w << "x" << c.h << " with " << c.borderW << "x" << c.borderH;
}

TEST(SdlSoftwareDisplay, SoftwareRasterisersAreToldFromGpus)
{
    EXPECT_TRUE(isSoftwareRasteriser("llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_TRUE(isSoftwareRasteriser("Gallium 0.4 on llvmpipe (LLVM 3.4, 128 bits)"));
    EXPECT_TRUE(isSoftwareRasteriser("softpipe"));
    EXPECT_TRUE(isSoftwareRasteriser("Mesa X11 Software Rasterizer"));
    EXPECT_TRUE(isSoftwareRasteriser("Gallium 0.4 on SWRAST"));
    EXPECT_FALSE(isSoftwareRasteriser("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"));
    EXPECT_FALSE(isSoftwareRasteriser("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)"));
    EXPECT_FALSE(isSoftwareRasteriser("NVIDIA GeForce GTX 1060/PCIe/SSE2"));
    EXPECT_FALSE(isSoftwareRasteriser(""));
    EXPECT_FALSE(isSoftwareRasteriser(nullptr));   // not an OpenGL renderer
}

}   // namespace
