// loadFontFile, selectFont and freeFont on the HUD font and on broken font files.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/common/font.h"
#include "platform/common/softkit.h"
#include "platform/framework.h"
#include "tempfile.h"

namespace {

// Loads the HUD font and damaged copies of it, and checks the glyphs, the errors and which font is
// selected. A load returns a font that the test must free, or null with an error waiting in
// takeLastError(); tests that check the error call it once beforehand to drop an older one. The
// selection lives in softKit().font, which outlasts a single test, so a selected font has to be
// deselected or freed before the test ends.
const std::string hudFontPath = std::string(SKELETON_DATA_DIR) + "/Cour14.fnt";

std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The sum equals the number of set pixels as long as a pixel is stored as 0 or 1.
int32_t setPixels(const Glyph& glyph)
{
    int32_t count = 0;
    for (uint8_t pixel : glyph.pixels)
        count += pixel;
    return count;
}

TEST(LoadFontFile, HudFontIsMonospaceAbout14High)
{
    Font* font = loadFontFile(hudFontPath.c_str());
    ASSERT_NE(font, nullptr);
    EXPECT_GE(font->cellHeight, 13);
    EXPECT_LE(font->cellHeight, 15);
    EXPECT_GT(font->ascent, font->cellHeight / 2);
    EXPECT_LT(font->ascent, font->cellHeight);
    EXPECT_EQ(font->glyphCount, 256);   // codes outside the font get its default character
    const int32_t advance = font->glyphs[int{'M'}].advance;
    EXPECT_GE(advance, 6);
    EXPECT_LE(advance, 9);
    for (int code = 32; code <= 126; ++code) {
        // Printable characters fill the whole cell: same advance, full height, top at the ascent
        // and no left offset.
        const Glyph& glyph = font->glyphs[code];
        EXPECT_EQ(glyph.advance, advance) << "code " << code;
        EXPECT_EQ(glyph.rows, font->cellHeight) << "code " << code;
        EXPECT_EQ(glyph.top, font->ascent) << "code " << code;
        EXPECT_EQ(glyph.left, 0) << "code " << code;
        if (code == ' ')
            EXPECT_EQ(setPixels(glyph), 0);
        else
            EXPECT_GT(setPixels(glyph), 0) << "code " << code << " has no pixels";
    }
    // Two lookalikes must differ, which they would not if both fell back to the default character.
    EXPECT_NE(font->glyphs[int{'O'}].pixels, font->glyphs[int{'0'}].pixels);
    EXPECT_GT(setPixels(font->glyphs[0xc9]), setPixels(font->glyphs[int{'E'}]));   // E with acute
    freeFont(font);
}

TEST(LoadFontFile, MissingFileSaysCannotOpen)
{
    takeLastError();
    EXPECT_EQ(loadFontFile((::testing::TempDir() + "no-such-font.fnt").c_str()), nullptr);
    const int32_t code = takeLastError();
    EXPECT_NE(code, 0);
    EXPECT_STREQ(errorText(code), "cannot open file");
}

TEST(LoadFontFile, NonFontIsRefused)
{
    // At 300 bytes the file is longer than the 118-byte font header, so its content has to be what
    // is refused, not its length.
    const std::string path = writeTemp("garbage.fnt", std::vector<uint8_t>(300, 0x5a));
    takeLastError();
    EXPECT_EQ(loadFontFile(path.c_str()), nullptr);
    EXPECT_NE(takeLastError(), 0);
}

// Every prefix of the font file is refused or loads; none crashes.
TEST(LoadFontFile, TruncatedFilesAreSafe)
{
    const std::vector<uint8_t> good = readFile(hudFontPath);
    ASSERT_GT(good.size(), 200u);
    // Starts at the empty file and grows by 7 bytes a time.
    for (size_t keep = 0; keep < good.size(); keep += 7) {
        const std::string path =
            writeTemp("cut.fnt", std::vector<uint8_t>(good.begin(), good.begin() + keep));
        // A refused prefix passes null on, so freeFont has to accept null.
        freeFont(loadFontFile(path.c_str()));
    }
    takeLastError();
}

TEST(SelectFont, SelectsAndFreeDeselects)
{
    Font* font = loadFontFile(hudFontPath.c_str());
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(selectFont(font), 1);
    EXPECT_EQ(softKit().font, font);
    // Freeing the selected font must also clear the selection, or softKit() would keep a pointer
    // to freed memory.
    freeFont(font);
    EXPECT_EQ(softKit().font, nullptr);
}

TEST(SelectFont, NullSelectsNothing)
{
    Font* font = loadFontFile(hudFontPath.c_str());
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(selectFont(font), 1);
    // Null returns 0 but still clears the selection, unlike a font without glyphs, which returns 0
    // and leaves the current one.
    EXPECT_EQ(selectFont(nullptr), 0);
    EXPECT_EQ(softKit().font, nullptr);
    freeFont(font);
}

// A font whose char table points outside the file loads no glyph at all:
// invalid font data, which selectFont refuses, keeping the current font.
TEST(SelectFont, FontWithoutGlyphsIsRefused)
{
    std::vector<uint8_t> bytes = readFile(hudFontPath);
    ASSERT_GT(bytes.size(), 200u);
    // Bytes 95 and 96 are the first and last character codes. The table has one entry per code and
    // a closing one: codes 32 to 255 would give 255 - 32 + 2 = 225.
    const int32_t entries = bytes[96] - bytes[95] + 2;
    for (int32_t k = 0; k < entries; ++k) {
        // A four-byte entry holds the width, then the offset; only the offset is overwritten, with
        // 65535.
        bytes[118 + k * 4 + 2] = 0xff;
        bytes[118 + k * 4 + 3] = 0xff;
    }
    Font* broken = loadFontFile(writeTemp("noglyphs.fnt", bytes).c_str());
    // The load itself succeeds, so the refusal is left to selectFont.
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->glyphCount, 0);
    Font* good = loadFontFile(hudFontPath.c_str());
    ASSERT_EQ(selectFont(good), 1);
    EXPECT_EQ(selectFont(broken), 0);
    EXPECT_EQ(softKit().font, good);
    freeFont(broken);
    freeFont(good);
}

}   // namespace
