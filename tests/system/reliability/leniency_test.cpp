// What the readers accept on purpose, though a stricter reader could refuse
// it: line-break and blank variants, signs, hex floats, extra numbers, text
// after an N or after the tree, normals that are not perpendicular, and the
// bitmap variants SDL's loader reads. Each is a row of docs/bad-input.md.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/framework.h"
#include "records/bspnode.h"
#include "support/bytes.h"
#include "support/casename.h"
#include "world/bsp.h"
#include "world/robots.h"

namespace {

using fixture::operator<<;   // cases print as their names

std::FILE* streamOf(const std::string& text)
{
    std::FILE* file = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
    return file;
}

// ---- The level: each text reads as the one wall from (0, 0) to (100, 0) ----

struct LevelText {
    const char* name;
    const char* text;
    double nx, ny;   // the normal as read, normalised
};

const LevelText levelTexts[] = {
    {"PlainLines", "0 0 100 0 0 1 0 100\nN\nN\n", 0, 1},
    {"CrLfLineBreaks", "0 0 100 0 0 1 0 100\r\nN\r\nN\r\n", 0, 1},
    {"TabsBetweenNumbers", "0\t0\t100\t0\t0\t1\t0\t100\nN\nN\n", 0, 1},
    {"LeadingPlusSigns", "+0 +0 +100 +0 +0 +1 +0 +100\nN\nN\n", 0, 1},
    {"HexFloatTextureCoordinates", "0 0 100 0 0 1 0x0p0 0x1.9p6\nN\nN\n", 0, 1},
    {"ANinthNumber", "0 0 100 0 0 1 0 100 12345\nN\nN\n", 0, 1},
    {"AnyLineStartingWithN", "0 0 100 0 0 1 0 100\nNothing in front\nN 1 2 3 4 5 6 7 8\n", 0, 1},
    {"TrailingDataAfterTheTree", "0 0 100 0 0 1 0 100\nN\nN\nthis is never read \x01\x02\n", 0, 1},
    // Normalised, not checked: the wall's collision then uses a slanted
    // line, and a player can walk through the wall where the two differ.
    {"NormalNotPerpendicular", "0 0 100 0 1 1 0 100\nN\nN\n", std::sqrt(0.5), std::sqrt(0.5)},
};

class AcceptedLevel : public ::testing::TestWithParam<LevelText> {};

TEST_P(AcceptedLevel, ReadsAsTheOneWall)
{
    const LevelText& c = GetParam();
    std::FILE* file = streamOf(c.text);
    BspNode* root = nullptr;
    std::string error;
    ASSERT_TRUE(readBspStream(file, "test.bsp", &root, &error)) << error;
    std::fclose(file);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->x1, 0);
    EXPECT_EQ(root->x2, 100);
    EXPECT_EQ(root->u1, 0);
    EXPECT_EQ(root->u2, 100);
    EXPECT_DOUBLE_EQ(root->nx, c.nx);
    EXPECT_DOUBLE_EQ(root->ny, c.ny);
    EXPECT_EQ(root->front, nullptr);
    EXPECT_EQ(root->back, nullptr);
    freeBspTree(root);
}

INSTANTIATE_TEST_SUITE_P(BadInput, AcceptedLevel, ::testing::ValuesIn(levelTexts), fixture::CaseName());

// Lines are read in pieces of at most 1023 characters. A node line of 1022
// characters reads whole; at 1023 its line break is left over and read as
// the next line, an empty one, which is refused with the long line's number.
TEST(LevelLineLength, UpTo1022CharactersReadWhole)
{
    const auto read = [](size_t length, std::string* error) {
        std::string line = "0 0 100 0 0 1 0 100";
        line.resize(length, ' ');
        std::FILE* file = streamOf(line + "\nN\nN\n");
        BspNode* root = nullptr;
        const bool ok = readBspStream(file, "test.bsp", &root, error);
        std::fclose(file);
        freeBspTree(root);
        return ok;
    };
    std::string error;
    EXPECT_TRUE(read(1022, &error)) << error;
    EXPECT_FALSE(read(1023, &error));
    EXPECT_EQ(error, "test.bsp:1: fewer than eight numbers (x1 y1 x2 y2 nx ny u1 u2)\n");
}

// ---- The robots: each text reads as one robot on a ring of two ----

struct RobotText {
    const char* name;
    const char* text;
};

const RobotText robotTexts[] = {
    {"PlainLines", "1\n2\n10 10 40 20 0 0\n30 10 20 20 0 0\n"},
    {"CrLfLineBreaks", "1\r\n2\r\n10 10 40 20 0 0\r\n30 10 20 20 0 0\r\n"},
    {"TabsAndOneLine", "1\t2\t10 10 40 20 0 0\t30 10 20 20 0 0"},
    {"LeadingPlusSigns", "+1\n+2\n+10 +10 +40 +20 +0 +0\n+30 +10 +20 +20 +0 +0\n"},
    {"TrailingDataAfterTheLastRobot", "1\n2\n10 10 40 20 0 0\n30 10 20 20 0 0\nnever read\n"},
};

class AcceptedRobots : public ::testing::TestWithParam<RobotText> {};

TEST_P(AcceptedRobots, ReadAsOneRobotOnARingOfTwo)
{
    std::FILE* file = streamOf(GetParam().text);
    RobotSet robots;
    std::string error;
    ASSERT_TRUE(readRobotStream(file, "gegner.dat", &robots, &error)) << error;
    std::fclose(file);
    ASSERT_EQ(robots.count, 1);
    const Waypoint* ring = robots.list->ring;
    EXPECT_EQ(ring->x, 10);
    EXPECT_EQ(ring->next->x, 30);
    EXPECT_EQ(ring->next->next, ring);
    freeRobots(robots.owned);
}

INSTANTIATE_TEST_SUITE_P(BadInput, AcceptedRobots, ::testing::ValuesIn(robotTexts), fixture::CaseName());

// ---- Bitmap variants: 4 x 2 pixels, index = 4 * row + column + 1 ----

enum class Header { info40, v5, os2Core };

constexpr int32_t width = 4;
constexpr int32_t height = 2;

uint8_t pixelAt(int32_t row, int32_t column)
{
    return static_cast<uint8_t>(width * row + column + 1);
}

// The pixel data: plain rows (4 bytes, no padding needed) or RLE8 runs of
// one pixel each, bottom row first unless topDown.
std::vector<uint8_t> pixelData(uint32_t compression, bool topDown)
{
    std::vector<uint8_t> data;
    for (int32_t k = 0; k < height; ++k) {
        const int32_t row = topDown ? k : height - 1 - k;
        for (int32_t column = 0; column < width; ++column) {
            if (compression == 1)
                data.push_back(1);   // a run of one
            data.push_back(pixelAt(row, column));
        }
        if (compression == 1) {
            data.push_back(0);   // end of line
            data.push_back(0);
        }
    }
    if (compression == 1) {
        data.push_back(0);   // end of bitmap
        data.push_back(1);
    }
    return data;
}

std::vector<uint8_t> makeBitmap(Header header, uint32_t compression, bool topDown)
{
    const uint32_t infoSize = header == Header::info40 ? 40 : header == Header::v5 ? 124 : 12;
    const uint32_t colourSize = header == Header::os2Core ? 3 : 4;
    const uint32_t colours = 256;
    const uint32_t pixelOffset = 14 + infoSize + colours * colourSize;
    const std::vector<uint8_t> pixels = pixelData(compression, topDown);
    std::vector<uint8_t> out(pixelOffset + pixels.size(), 0);
    out[0] = 'B';
    out[1] = 'M';
    put32(out, 2, static_cast<uint32_t>(out.size()));
    put32(out, 10, pixelOffset);
    put32(out, 14, infoSize);
    if (header == Header::os2Core) {
        put16(out, 18, width);
        put16(out, 20, height);
        put16(out, 22, 1);
        put16(out, 24, 8);
    } else {
        put32(out, 18, width);
        put32(out, 22, static_cast<uint32_t>(topDown ? -height : height));
        put16(out, 26, 1);
        put16(out, 28, 8);
        put32(out, 30, compression);
        put32(out, 34, static_cast<uint32_t>(pixels.size()));
        put32(out, 46, colours);
        if (header == Header::v5)
            put32(out, 14 + 56, 0x73524742);   // colour space: sRGB
    }
    for (uint32_t k = 0; k < colours; ++k) {
        const size_t at = 14 + infoSize + k * colourSize;
        out[at] = static_cast<uint8_t>(k);             // blue
        out[at + 1] = static_cast<uint8_t>(255 - k);   // green
        out[at + 2] = static_cast<uint8_t>(k / 2);     // red
    }
    std::copy(pixels.begin(), pixels.end(), out.begin() + pixelOffset);
    return out;
}

Bitmap* loadBytes(const std::vector<uint8_t>& bytes)
{
    const std::string path = ::testing::TempDir() + "leniency_" + std::to_string(getpid()) + ".bmp";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    Bitmap* bitmap = loadBitmapFile(path.c_str(), 1);
    std::remove(path.c_str());
    return bitmap;
}

struct BitmapVariant {
    const char* name;
    Header header;
    uint32_t compression;
    bool topDown;
};

const BitmapVariant acceptedBitmaps[] = {
    {"BottomUpPlain", Header::info40, 0, false},      {"TopDown", Header::info40, 0, true},
    {"RunLengthCodedRle8", Header::info40, 1, false}, {"V5Header", Header::v5, 0, false},
    {"Os2CoreHeader", Header::os2Core, 0, false},
};

class AcceptedBitmap : public ::testing::TestWithParam<BitmapVariant> {};

TEST_P(AcceptedBitmap, GivesTheSamePixelsAndPalette)
{
    const BitmapVariant& c = GetParam();
    Bitmap* bitmap = loadBytes(makeBitmap(c.header, c.compression, c.topDown));
    ASSERT_NE(bitmap, nullptr) << errorText(takeLastError());
    EXPECT_EQ(bitmap->width, width);
    EXPECT_EQ(bitmap->height, height);
    EXPECT_EQ(bitmap->bitsPerPixel, 8);
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column)
            EXPECT_EQ(bitmap->pixels[row * bitmap->bytesPerLine + column], pixelAt(row, column))
                << row << "," << column;
    EXPECT_EQ(bitmap->palette[7 * 4 + 0], 7);
    EXPECT_EQ(bitmap->palette[7 * 4 + 1], 248);
    EXPECT_EQ(bitmap->palette[7 * 4 + 2], 3);
    freeBitmap(bitmap);
}

INSTANTIATE_TEST_SUITE_P(BadInput, AcceptedBitmap, ::testing::ValuesIn(acceptedBitmaps), fixture::CaseName());

// An 8-bit bitmap coded any other way than plain or RLE8 is refused, named.
TEST(RefusedBitmap, EightBitsWithAnotherCodingThanRle8)
{
    const struct {
        uint32_t compression;
        const char* says;
    } cases[] = {
        {2, "8-bit bitmap with compression 2 (RLE4); only none (0) or RLE8 (1) is read"},
        {3, "8-bit bitmap with compression 3 (bit fields); only none (0) or RLE8 (1) is read"},
        {4, "8-bit bitmap with compression 4 (JPEG); only none (0) or RLE8 (1) is read"},
        {99, "8-bit bitmap with compression 99 (unknown); only none (0) or RLE8 (1) is read"},
    };
    for (const auto& c : cases) {
        takeLastError();
        Bitmap* bitmap = loadBytes(makeBitmap(Header::info40, c.compression, false));
        EXPECT_EQ(bitmap, nullptr);
        EXPECT_EQ(std::string(errorText(takeLastError())), c.says);
        freeBitmap(bitmap);
    }
}

}   // namespace
