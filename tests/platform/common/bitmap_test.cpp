// loadBitmapFile on BMP files written here: 8-bit with palette, 24-bit, and broken ones.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/framework.h"
#include "support/bitmapshape.h"
#include "support/bytes.h"
#include "tempfile.h"

namespace {

// A BMP with a 40-byte info header. rows are top row first, each
// width x bytesPerPixel bytes; a negative height stores them top-down.
std::vector<uint8_t> makeBmp(int32_t width, int32_t height, int32_t bitsPerPixel,
                             const std::vector<uint32_t>& palette,
                             const std::vector<std::vector<uint8_t>>& rows)
{
    const uint32_t rowBytes = static_cast<uint32_t>((width * bitsPerPixel + 31) / 32 * 4);
    const uint32_t pixelOffset = 54 + static_cast<uint32_t>(palette.size()) * 4;
    const int32_t count = height < 0 ? -height : height;
    std::vector<uint8_t> out(pixelOffset + rowBytes * static_cast<uint32_t>(count), 0);
    out[0] = 'B';
    out[1] = 'M';
    put32(out, 2, static_cast<uint32_t>(out.size()));
    put32(out, 10, pixelOffset);
    put32(out, 14, 40);
    put32(out, 18, static_cast<uint32_t>(width));
    put32(out, 22, static_cast<uint32_t>(height));
    put16(out, 26, 1);
    put16(out, 28, static_cast<uint32_t>(bitsPerPixel));
    put32(out, 34, rowBytes * static_cast<uint32_t>(count));
    put32(out, 46, static_cast<uint32_t>(palette.size()));
    for (size_t k = 0; k < palette.size(); ++k)
        put32(out, 54 + k * 4, palette[k]);
    for (int32_t r = 0; r < count; ++r) {
        const int32_t stored = height < 0 ? r : count - 1 - r;   // bottom-up unless negative
        std::copy(rows[static_cast<size_t>(r)].begin(), rows[static_cast<size_t>(r)].end(),
                  out.begin() + pixelOffset + static_cast<uint32_t>(stored) * rowBytes);
    }
    return out;
}

// 5 x 3 (odd width, so rows are padded), 16 palette entries.
std::vector<std::vector<uint8_t>> indexRows()
{
    std::vector<std::vector<uint8_t>> rows(3, std::vector<uint8_t>(5));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c)
            rows[r][c] = static_cast<uint8_t>(r * 5 + c);
    return rows;
}

std::vector<uint32_t> sixteenColours()
{
    std::vector<uint32_t> palette;
    for (uint32_t k = 0; k < 16; ++k)
        palette.push_back((k * 16) << 16 | (255 - k) << 8 | (k + 1));   // red, green, blue
    return palette;
}

std::vector<uint8_t> eightBitFile(int32_t height = 3)
{
    return makeBmp(5, height, 8, sixteenColours(), indexRows());
}

void expectIndexPixels(const Bitmap& bitmap)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(bitmap.pixels[r * bitmap.bytesPerLine + c], r * 5 + c) << "row " << r << " col " << c;
}

// Reads every byte the record claims to hold, so a sanitizer or valgrind
// sees an overrun, and checks that the claim fits the dimensions.
void expectConsistent(const Bitmap& bitmap)
{
    ASSERT_GT(bitmap.width, 0);
    ASSERT_GT(bitmap.height, 0);
    EXPECT_GE(bitmap.bytesPerLine, bitmap.width * ((bitmap.bitsPerPixel + 7) / 8));
    uint32_t sum = 0;
    for (int64_t k = 0; k < int64_t{bitmap.bytesPerLine} * bitmap.height; ++k)
        sum += bitmap.pixels[k];
    (void)sum;
}

TEST(LoadBitmapFile, EightBitWithPaletteRowsTopFirst)
{
    const std::string path = writeTemp("index8.bmp", eightBitFile());
    Bitmap* bitmap = loadBitmapFile(path.c_str(), 1);
    ASSERT_TRUE(hasShape(bitmap, 5, 3, 8, 1));
    expectIndexPixels(*bitmap);
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(bitmap->palette[k * 4 + 0], k + 1) << k;     // blue
        EXPECT_EQ(bitmap->palette[k * 4 + 1], 255 - k) << k;   // green
        EXPECT_EQ(bitmap->palette[k * 4 + 2], k * 16) << k;    // red
        EXPECT_EQ(bitmap->palette[k * 4 + 3], 0) << k;
    }
    for (int k = 16 * 4; k < 256 * 4; ++k)
        EXPECT_EQ(bitmap->palette[k], 0) << "entry " << k / 4 << " beyond the file's palette";
    freeBitmap(bitmap);
}

TEST(LoadBitmapFile, TopDownFileGivesTheSameRows)
{
    const std::string path = writeTemp("topdown8.bmp", eightBitFile(-3));
    Bitmap* bitmap = loadBitmapFile(path.c_str(), 1);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->height, 3);
    expectIndexPixels(*bitmap);
    freeBitmap(bitmap);
}

TEST(LoadBitmapFile, WithoutPaletteFlagLeavesThePaletteEmpty)
{
    const std::string path = writeTemp("nopal8.bmp", eightBitFile());
    Bitmap* bitmap = loadBitmapFile(path.c_str(), 0);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->hasPalette, 1);   // the file still carried one
    for (uint8_t byte : bitmap->palette)
        ASSERT_EQ(byte, 0);
    expectIndexPixels(*bitmap);
    freeBitmap(bitmap);
}

TEST(LoadBitmapFile, TwentyFourBitKeepsTheFilesBytes)
{
    const std::vector<std::vector<uint8_t>> rows = {
        {1, 2, 3, 4, 5, 6, 7, 8, 9},
        {10, 11, 12, 13, 14, 15, 16, 17, 18},
    };
    const std::string path = writeTemp("rgb24.bmp", makeBmp(3, 2, 24, {}, rows));
    Bitmap* bitmap = loadBitmapFile(path.c_str(), 1);
    ASSERT_TRUE(hasShape(bitmap, 3, 2, 24, 0));
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 9; ++k)
            EXPECT_EQ(bitmap->pixels[r * bitmap->bytesPerLine + k], rows[r][k])
                << "row " << r << " byte " << k;
    freeBitmap(bitmap);
}

// The decoding the desktop game has always had: narrow depths widened to
// a byte, the OS/2 header, run-length coding with its moves, the deep
// depths in their formats.
TEST(LoadBitmapFile, DecodesEveryDepthAsTheDesktopAlwaysHas)
{
    std::vector<uint8_t> four = makeBmp(3, 1, 4, sixteenColours(), {{0x12, 0x30}});
    std::vector<uint8_t> os2(26 + 256 * 3 + 4, 0);   // 1x1, 8 bits, a 3-byte palette
    os2[0] = 'B', os2[1] = 'M';
    put32(os2, 10, 26 + 256 * 3);
    put32(os2, 14, 12);
    put16(os2, 18, 1), put16(os2, 20, 1), put16(os2, 22, 1), put16(os2, 24, 8);
    os2[26 + 7 * 3 + 2] = 0x99;   // red of entry 7
    os2[26 + 256 * 3] = 7;
    // Two 7s, a move of no columns and one row up, two 9s, the end.
    std::vector<uint8_t> rle = makeBmp(4, 2, 8, {}, {{}, {}});
    put32(rle, 30, 1);
    rle.resize(54 + 256 * 4);
    put32(rle, 10, 54 + 256 * 4);
    for (const uint8_t byte : {2, 7, 0, 2, 0, 1, 2, 9, 0, 1})
        rle.push_back(byte);
    const std::vector<uint8_t> sixteen = makeBmp(1, 1, 16, {}, {{0x34, 0x12}});
    const std::vector<uint8_t> clear32 = makeBmp(1, 1, 32, {}, {{1, 2, 3, 0}});
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        int32_t bitsPerPixel;
        std::vector<uint8_t> firstBytes;   // of the top row, then of the next
    } cases[] = {
        {"4 bits", four, 8, {1, 2, 3}},
        {"OS/2", os2, 8, {7}},
        {"RLE8", rle, 8, {0, 0, 9, 9, 7, 7, 0, 0}},
        {"16 bits, 5 of each colour", sixteen, 15, {0x34, 0x12}},
        {"32 bits without alpha", clear32, 32, {1, 2, 3, 0xff}},
    };
    for (const auto& c : cases) {
        const std::string path = writeTemp("depth.bmp", c.file);
        Bitmap* bitmap = loadBitmapFile(path.c_str(), 1);
        ASSERT_NE(bitmap, nullptr) << c.what << ": " << errorText(takeLastError());
        EXPECT_EQ(bitmap->bitsPerPixel, c.bitsPerPixel) << c.what;
        const size_t perRow = c.firstBytes.size() / static_cast<size_t>(bitmap->height);
        for (size_t k = 0; k < c.firstBytes.size(); ++k)
            EXPECT_EQ(bitmap->pixels[k / perRow * static_cast<size_t>(bitmap->bytesPerLine) + k % perRow],
                      c.firstBytes[k])
                << c.what << " byte " << k;
        EXPECT_EQ(bitmap->hasPalette, c.bitsPerPixel == 8 ? 1 : 0) << c.what;
        freeBitmap(bitmap);
    }
    Bitmap* withOs2Palette = loadBitmapFile(writeTemp("os2.bmp", os2).c_str(), 1);
    ASSERT_NE(withOs2Palette, nullptr);
    EXPECT_EQ(withOs2Palette->palette[7 * 4 + 2], 0x99);
    freeBitmap(withOs2Palette);
}

// What the desktop game has always said of files its headers let through.
TEST(LoadBitmapFile, RefusesUndecodableFilesWithTheDesktopsMessages)
{
    std::vector<uint8_t> outOfPalette = makeBmp(3, 1, 4, {0, 0}, {{0x13, 0x00}});
    std::vector<uint8_t> shortInfo = makeBmp(5, 3, 8, std::vector<uint32_t>(256), indexRows());
    put32(shortInfo, 14, 20);
    std::vector<uint8_t> threeBits = makeBmp(8, 1, 3, std::vector<uint32_t>(8), {{0, 0, 0}});
    std::vector<uint8_t> oddMasks = makeBmp(1, 1, 16, {}, {{0, 0}});
    oddMasks.resize(70);
    put32(oddMasks, 30, 3);
    put32(oddMasks, 54, 0x1234);
    std::vector<uint8_t> unended = makeBmp(4, 2, 8, {}, {{}, {}});
    put32(unended, 30, 1);
    unended.resize(54 + 256 * 4 + 2, 5);
    put32(unended, 10, 54 + 256 * 4);
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        const char* message;
    } cases[] = {
        {"an index past the palette", outOfPalette,
         "unreadable bitmap: A BMP image contains a pixel with a color out of the palette"},
        {"a 20-byte info header", shortInfo, "unreadable bitmap: BMP file with bad dimensions (0x0)"},
        {"3 bits per pixel", threeBits, "unreadable bitmap: 3-bpp BMP images are not supported"},
        {"bit fields of no known format", oddMasks, "unreadable bitmap: Unknown pixel format"},
        {"run-length pixels without their end", unended, "unreadable bitmap: Error reading from datastream"},
    };
    for (const auto& c : cases) {
        takeLastError();
        Bitmap* bitmap = loadBitmapFile(writeTemp("refused.bmp", c.file).c_str(), 1);
        EXPECT_EQ(bitmap, nullptr) << c.what;
        EXPECT_STREQ(errorText(takeLastError()), c.message) << c.what;
        freeBitmap(bitmap);
    }
}

TEST(LoadBitmapFile, MissingFileSaysCannotOpen)
{
    takeLastError();
    EXPECT_EQ(loadBitmapFile((::testing::TempDir() + "no-such-file.bmp").c_str(), 1), nullptr);
    const int32_t code = takeLastError();
    EXPECT_NE(code, 0);
    EXPECT_STREQ(errorText(code), "cannot open file");
}

// A good file cut short, or with up to two 32-bit fields overwritten.
struct BrokenFile {
    const char* what;
    size_t keep = 0;   // non-zero: the file is cut to this many bytes
    size_t at = 0;     // non-zero: offset of a field to overwrite
    uint32_t value = 0;
    size_t at2 = 0;   // a second field
    uint32_t value2 = 0;
};

// Each of these must be refused with a reason, never read past the file.
const BrokenFile refusedFiles[] = {
    {.what = "cut in the file header", .keep = 10},
    {.what = "cut in the info header", .keep = 30},
    {.what = "cut in the palette", .keep = 60},
    {.what = "cut in the pixel rows", .keep = 54 + 64 + 20},
    {.what = "last byte missing", .keep = 54 + 64 + 24 - 1},
    {.what = "not BM", .at = 1, .value = 0x41414141},
    {.what = "width beyond 16384", .at = 18, .value = 16385},
    {.what = "huge width", .at = 18, .value = 100000000},
    {.what = "negative width", .at = 18, .value = 0xfffffffb},
    {.what = "zero height", .at = 22, .value = 0},
    {.what = "huge height", .at = 22, .value = 0x7fffffff},
    {.what = "most negative height", .at = 22, .value = 0x80000000},
    {.what = "16384 x 16384 in a tiny file", .at = 18, .value = 16384, .at2 = 22, .value2 = 16384},
    {.what = "pixel offset beyond the end", .at = 10, .value = 100000},
    {.what = "more colours than 8 bits hold", .at = 46, .value = 100000},
    {.what = "palette running into the pixels", .at = 46, .value = 200},
    {.what = "pixel offset inside the palette", .at = 10, .value = 54 + 32},
    {.what = "zero bits per pixel", .at = 28, .value = 0},
};

TEST(LoadBitmapFile, BrokenFilesAreRefused)
{
    for (const BrokenFile& broken : refusedFiles) {
        std::vector<uint8_t> bytes = eightBitFile();
        if (broken.keep != 0)
            bytes.resize(broken.keep);
        if (broken.at != 0)
            put32(bytes, broken.at, broken.value);
        if (broken.at2 != 0)
            put32(bytes, broken.at2, broken.value2);
        const std::string path = writeTemp("broken.bmp", bytes);
        takeLastError();
        Bitmap* bitmap = loadBitmapFile(path.c_str(), 1);
        EXPECT_EQ(bitmap, nullptr) << broken.what;
        const int32_t code = takeLastError();
        EXPECT_NE(code, 0) << broken.what;
        EXPECT_STRNE(errorText(code), "") << broken.what;
        freeBitmap(bitmap);
    }
}

// A run-length coded file's size says nothing of the size it claims: a few
// bytes must not buy gigabytes of pixels.
TEST(LoadBitmapFile, HugeCompressedBitmapsAreRefused)
{
    for (const uint32_t side : {16384u, 4097u}) {
        std::vector<uint8_t> bytes = eightBitFile();
        put32(bytes, 18, side);
        put32(bytes, 22, side);
        put32(bytes, 30, 1);   // 8-bit run-length coding
        const std::string path = writeTemp("rle.bmp", bytes);
        takeLastError();
        Bitmap* bitmap = loadBitmapFile(path.c_str(), 1);
        EXPECT_EQ(bitmap, nullptr) << side;
        EXPECT_NE(std::string(errorText(takeLastError())).find("too large"), std::string::npos) << side;
        freeBitmap(bitmap);
    }
}

// A header that lies about its own size may still lead to the pixels; the
// loader either refuses the file or gives a record that holds what it claims.
TEST(LoadBitmapFile, LyingInfoHeaderSizeIsSafe)
{
    for (const uint32_t infoSize :
         {0u, 11u, 13u, 39u, 41u, 64u, 108u, 124u, 1000u, 0x7fffffffu, 0xffffffffu}) {
        std::vector<uint8_t> bytes = eightBitFile();
        put32(bytes, 14, infoSize);
        const std::string path = writeTemp("liar.bmp", bytes);
        Bitmap* bitmap = loadBitmapFile(path.c_str(), 1);
        if (bitmap != nullptr)
            expectConsistent(*bitmap);
        else
            EXPECT_NE(takeLastError(), 0) << infoSize;
        freeBitmap(bitmap);
    }
}

// Every prefix of the file, and every header byte set to extreme values:
// refused or consistent, never a crash (run under valgrind or the
// sanitizer build to see overruns).
TEST(LoadBitmapFile, MangledFilesNeverOverrun)
{
    const std::vector<uint8_t> good = eightBitFile();
    for (size_t keep = 0; keep < good.size(); ++keep) {
        const std::string path =
            writeTemp("prefix.bmp", std::vector<uint8_t>(good.begin(), good.begin() + keep));
        Bitmap* bitmap = loadBitmapFile(path.c_str(), 1);
        EXPECT_EQ(bitmap, nullptr) << "cut to " << keep;
        freeBitmap(bitmap);
    }
    for (size_t at = 0; at < 54 + 8; ++at)
        for (const uint8_t value : {0x00, 0x01, 0x7f, 0x80, 0xff}) {
            std::vector<uint8_t> bytes = good;
            bytes[at] = value;
            const std::string path = writeTemp("mangled.bmp", bytes);
            Bitmap* bitmap = loadBitmapFile(path.c_str(), 1);
            if (bitmap != nullptr)
                expectConsistent(*bitmap);
            freeBitmap(bitmap);
        }
    takeLastError();
}

}   // namespace
