// The generated HUD font data/Cour14.fnt: a Windows 2.0 raster font that
// FreeType reads, made reproducibly by skeleton-fontgen from the repository's source font.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tempfile.h"

namespace {

// Checks the committed HUD font from three sides: its raw header bytes, what FreeType makes of it,
// and whether the generator produces the same bytes again. The header test reads little-endian
// fields at fixed offsets through word() and dword(). The generator tests run the program through
// the shell, judge it by its exit status and write into the temporary folder, so the committed
// file stays untouched.
const std::string dataDir = SKELETON_DATA_DIR;
// Must stay below dataDir: variables at namespace scope in one file are initialised in the order
// they are defined.
const std::string hudFontPath = dataDir + "/Cour14.fnt";

// A file that cannot be opened gives an empty vector, so callers check the size before they index.
std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Low byte first: 0x00 0x02 reads as 0x0200. Nothing checks the bounds, so at + 1 must lie inside
// the vector.
int32_t word(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | b[at + 1] << 8;
}

int64_t dword(const std::vector<uint8_t>& b, size_t at)
{
    // The high word is widened before the shift; in 32 bits a value from 0x8000 up would not fit.
    return word(b, at) | int64_t{word(b, at + 2)} << 16;
}

TEST(HudFontFile, HeaderOfAVersion2RasterFont)
{
    const std::vector<uint8_t> b = readFile(hudFontPath);
    ASSERT_GT(b.size(), 118u);
    EXPECT_EQ(word(b, 0), 0x0200);                            // dfVersion
    EXPECT_EQ(dword(b, 2), static_cast<int64_t>(b.size()));   // dfSize
    EXPECT_EQ(word(b, 66), 0);                                // dfType: raster
    const int32_t pixWidth = word(b, 86);
    const int32_t pixHeight = word(b, 88);
    EXPECT_EQ(word(b, 91), pixWidth);   // dfAvgWidth
    EXPECT_EQ(word(b, 93), pixWidth);   // dfMaxWidth
    EXPECT_EQ(b[90] & 1, 0);            // fixed pitch
    EXPECT_EQ(b[95], 32);               // dfFirstChar
    EXPECT_GE(b[96], 126);              // dfLastChar
    const int32_t first = b[95];
    const int32_t entries = b[96] - first + 2;   // with the sentinel
    // The default character is stored relative to the first one, so it is compared with the span,
    // not with the last code.
    EXPECT_LE(b[97], b[96] - first);             // dfDefaultChar inside
    for (int32_t k = 0; k < entries; ++k) {
        const int32_t width = word(b, 118 + 4 * k);
        const int32_t offset = word(b, 118 + 4 * k + 2);
        EXPECT_EQ(width, pixWidth) << "entry " << k;
        // Rows are padded to whole bytes: a glyph 7 wide and 14 high takes (7 + 7) / 8 * 14 = 14
        // bytes, which must end within the file.
        EXPECT_LE(offset + (width + 7) / 8 * pixHeight, static_cast<int32_t>(b.size())) << "entry " << k;
    }
    EXPECT_EQ(dword(b, 113), 118 + 4 * entries);   // dfBitsOffset
    const int64_t face = dword(b, 105);            // dfFace
    // Has to hold before the name is read as a C string from that offset.
    ASSERT_LT(face, static_cast<int64_t>(b.size()));
    EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + face), "DejaVu Sans Mono");
}

TEST(HudFontFile, FreeTypeReadsItWithTheWinfntDriver)
{
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, hudFontPath.c_str(), 0, &face), 0);
    EXPECT_STREQ(FT_Get_Font_Format(face), "Windows FNT");
    EXPECT_STREQ(face->family_name, "DejaVu Sans Mono");
    EXPECT_TRUE(FT_IS_FIXED_WIDTH(face));
    ASSERT_EQ(face->num_fixed_sizes, 1);
    EXPECT_EQ(face->available_sizes[0].height, 14);
    EXPECT_EQ(face->available_sizes[0].width, 7);
    ASSERT_GT(face->num_charmaps, 0);
    // FreeType selects a charmap by itself only if it finds a Unicode one, so the first is set by
    // hand before any code is looked up.
    ASSERT_EQ(FT_Set_Charmap(face, face->charmaps[0]), 0);
    ASSERT_EQ(FT_Select_Size(face, 0), 0);
    // FreeType metrics are in 64ths of a pixel: 704 >> 6 is 11.
    EXPECT_EQ(face->size->metrics.ascender >> 6, 11);
    for (FT_ULong code = 32; code <= 126; ++code) {
        // Index 0 stands for a missing glyph.
        ASSERT_NE(FT_Get_Char_Index(face, code), 0u) << code;
        ASSERT_EQ(FT_Load_Char(face, code, FT_LOAD_RENDER), 0) << code;
        EXPECT_EQ(face->glyph->bitmap.pixel_mode, FT_PIXEL_MODE_MONO);
        EXPECT_EQ(face->glyph->advance.x >> 6, 7) << code;
        EXPECT_EQ(face->glyph->bitmap.rows, 14u) << code;
    }
    // The face goes before its library, which would destroy any face still open and leave this
    // pointer dangling.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

// The committed font is what the generator makes from the committed source.
TEST(HudFontFile, GeneratorReproducesTheCommittedFile)
{
    const std::string out = tempFolder() + "/regenerated.fnt";
    // The quotes keep a path with spaces together as one argument.
    const std::string command = std::string("\"") + SKELETON_FONTGEN + "\" \"" + dataDir +
                                "/src/fonts/DejaVuSansMono.ttf\" \"" + out + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::vector<uint8_t> made = readFile(out);
    // Without this, two unreadable files would compare equal as empty vectors.
    ASSERT_FALSE(made.empty());
    // Comparing inside EXPECT_TRUE keeps both files' bytes out of the failure output.
    EXPECT_TRUE(made == readFile(hudFontPath))
        << "data/Cour14.fnt is stale: rebuild it with the cour14-font target";
}

TEST(HudFontFile, GeneratorRefusesBadArguments)
{
    const std::string generator = std::string("\"") + SKELETON_FONTGEN + "\"";
    // No arguments and a missing source must both fail, while asking for help counts as success.
    EXPECT_NE(std::system((generator + " > /dev/null 2>&1").c_str()), 0);
    EXPECT_NE(std::system((generator + " /no/such.ttf " + tempFolder() + "/x.fnt 2> /dev/null").c_str()), 0);
    EXPECT_EQ(std::system((generator + " --help > /dev/null").c_str()), 0);
}

}   // namespace
