// Drawing the frame in software: the colour table for the window's format,
// scaling while converting, where the frame sits in the window, the window
// scale with decorations and the software-rasteriser test.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sdl/display.h"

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
