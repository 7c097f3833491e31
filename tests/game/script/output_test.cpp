// Trace lines, frame hashes and palette PNGs as skeleton-replay writes them.
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <regex>
#include <vector>

#include "platform/common/palettepng.h"
#include "platform/frame.h"
#include "script/output.h"
#include "support/framepng.h"
#include "support/scratch.h"

namespace {

// Feeds small known inputs to the frame hash, the trace line formatter and the palette PNG writer,
// and compares exact results. A test frame owns its bytes and a draw target that points into them,
// with rows of 640 bytes or more. The pattern fills only the visible 640 columns, so the padding
// of wider rows keeps its filler and would show up in a hash or picture that included it.
struct TestFrame {
    std::vector<uint8_t> bytes;
    DrawTarget target;

    explicit TestFrame(int32_t bytesPerLine) : bytes(static_cast<size_t>(bytesPerLine) * 480, 77)
    {
        // The target points into this object's own vector, so a copied TestFrame would still draw
        // from the original; pass it by reference.
        target.pixels = bytes.data();
        target.bytesPerLine = bytesPerLine;
        target.width = 640;
        target.height = 480;
    }
    // Rows are bytesPerLine apart, not 640: with 704, pixel (0, 1) is byte 704.
    uint8_t& at(int32_t x, int32_t y) { return bytes[static_cast<size_t>(y) * target.bytesPerLine + x]; }
};

// (3x + 7y) mod 256, so that rows and columns both matter.
void paintPattern(TestFrame& frame)
{
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x)
            frame.at(x, y) = static_cast<uint8_t>((x * 3 + y * 7) & 255);
}

TEST(ReplayOutput, HashIsFnv1a64OverTheVisiblePixelsRowMajor)
{
    TestFrame zero(640);
    std::fill(zero.bytes.begin(), zero.bytes.end(), 0);
    // Exclusive-or with zero changes nothing, so this value depends only on the start value, the
    // prime and the count of 307200 pixels. The pattern below also checks the order of
    // exclusive-or and multiply.
    EXPECT_EQ(hashFrame(zero.target), 0x156ed4086987e325ull);

    TestFrame pattern(640);
    paintPattern(pattern);
    EXPECT_EQ(hashFrame(pattern.target), 0x148cdd5e1d503725ull);

    // Padding at the end of each row is not part of the picture.
    TestFrame padded(704);
    paintPattern(padded);
    EXPECT_EQ(hashFrame(padded.target), 0x148cdd5e1d503725ull);
}

TEST(ReplayOutput, TraceLineHasItsKeysInOrderAndExactCoordinates)
{
    TraceRecord r;
    r.turn = 12;
    r.x = 0.1;
    r.y = -1234.5678901234567;
    r.heading = 360;
    r.life = -2;
    r.robotsLeft = 3;
    r.robotsTotal = 5;
    r.detail = 4;
    r.wallCollision = 0;
    r.godMode = 1;
    r.fps = 61;
    r.frame = 0x00ab00cd00ef0012ull;
    const std::string line = formatTraceLine(r);
    // Coordinates carry 17 significant digits, enough to restore any double. The hash is a quoted
    // string with leading zeros, because JSON readers that use doubles lose integers above 2^53.
    EXPECT_EQ(line, "{\"turn\":12,\"x\":0.10000000000000001,\"y\":-1234.5678901234567,\"heading\":360,"
                    "\"life\":-2,\"robotsLeft\":3,\"robotsTotal\":5,\"detail\":4,\"wallCollision\":0,"
                    "\"godMode\":1,\"fps\":61,\"frame\":\"00ab00cd00ef0012\"}\n");
}

TEST(ReplayOutput, CoordinatesReadBackExactlyAndStayValidJson)
{
    // A JSON number: optional minus, digits, optional fraction and exponent.
    const std::regex number(R"(-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?)");
    // Includes the smallest and largest positive doubles. Negative zero equals zero in a
    // comparison, which is why the sign is checked separately.
    const double values[] = {
        50.0, -0.0,  1e-300, 5e-324, 1.7976931348623157e308, 123456789.123456789, -3.0000000000000004,
        1e21, 2.5e-7};
    for (const double value : values) {
        TraceRecord r;
        r.x = value;
        r.y = value;
        const std::string line = formatTraceLine(r);
        const size_t start = line.find("\"x\":") + 4;
        const std::string text = line.substr(start, line.find(',', start) - start);
        EXPECT_TRUE(std::regex_match(text, number)) << text;
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
        EXPECT_EQ(std::signbit(std::strtod(text.c_str(), nullptr)), std::signbit(value)) << text;
    }
    TraceRecord broken;
    // JSON has no number for NaN or infinity, so null is written.
    broken.x = NAN;
    broken.y = INFINITY;
    EXPECT_NE(formatTraceLine(broken).find("\"x\":null,\"y\":null,"), std::string::npos);
}

TEST(ReplayOutput, PngIsAnEightBitPaletteImageOfTheFrame)
{
    TestFrame frame(704);
    paintPattern(frame);
    uint8_t palette[256 * 4];
    for (int32_t i = 0; i < 256; ++i) {
        // The three colours differ in most entries, so swapped channels show: entry 200 has blue
        // 200, green 55 and red 100.
        palette[i * 4 + 0] = static_cast<uint8_t>(i);         // blue
        palette[i * 4 + 1] = static_cast<uint8_t>(255 - i);   // green
        palette[i * 4 + 2] = static_cast<uint8_t>(i / 2);     // red
        palette[i * 4 + 3] = 99;                              // reserved, not written
    }
    const fixture::ScratchDir scratch;
    const std::string path = "frame.png";
    std::string error;
    ASSERT_TRUE(writePalettePng(path, frame.target, palette, &error)) << error;

    const PngImage image = readPng(path);
    ASSERT_TRUE(isFramePng(image));
    for (int32_t i = 0; i < 256; ++i) {
        EXPECT_EQ(image.palette[i].red, i / 2);
        EXPECT_EQ(image.palette[i].green, 255 - i);
        EXPECT_EQ(image.palette[i].blue, i);
    }
    // The decoded image is packed at 640 bytes a row, while the source frame has 704; the size is
    // checked before indexing.
    ASSERT_EQ(image.pixels.size(), 640u * 480u);
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x)
            ASSERT_EQ(image.pixels[static_cast<size_t>(y) * 640 + x], frame.at(x, y)) << x << "," << y;
}

TEST(ReplayOutput, PngToAnImpossiblePathFailsWithAMessage)
{
    TestFrame frame(640);
    uint8_t palette[256 * 4] = {};
    std::string error;
    EXPECT_FALSE(writePalettePng("no/such/folder/shot.png", frame.target, palette, &error));
    // The error starts empty, so the path in it must come from the writer.
    EXPECT_NE(error.find("no/such/folder/shot.png"), std::string::npos);
}

}   // namespace
