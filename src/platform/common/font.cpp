// Bitmap fonts read through FreeType into glyph cells, and text drawn from them into the frame.
#include "platform/common/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/common/softkit.h"
#include "platform/datafile.h"
#include "platform/frame.h"

namespace {

constexpr int32_t fontCannotOpen = 20;   // error codes for takeLastError
constexpr int32_t fontUnreadable = 21;
constexpr int32_t scalablePixelsPerEm = 12;   // size for outline fonts, which carry no strike
constexpr int32_t largestGlyph = 256;         // wider or taller bitmaps are refused

constexpr size_t largestFontFile = 16u << 20;   // far above any bitmap font

// The whole file, which FreeType then reads from memory: FreeType's own open
// would wait forever on a FIFO.
bool readFontFile(const char* name, std::vector<uint8_t>* bytes, std::string* fault)
{
    std::FILE* file = openDataFile(name, "rb", fault);
    if (file == nullptr) {
        if (fault->empty())
            *fault = "cannot open file";
        return false;
    }
    uint8_t block[65536];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0 && bytes->size() <= largestFontFile)
        bytes->insert(bytes->end(), block, block + got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        *fault = "cannot read file";
    else if (bytes->size() > largestFontFile)
        *fault = "larger than " + std::to_string(largestFontFile) + " bytes";
    return fault->empty();
}

// Picks the pixel size: the first strike of a bitmap font (a .FNT has one).
bool chooseSize(FT_Face face)
{
    if (face->num_fixed_sizes > 0)
        return FT_Select_Size(face, 0) == 0;
    if (FT_IS_SCALABLE(face))
        return FT_Set_Pixel_Sizes(face, 0, scalablePixelsPerEm) == 0;
    return false;
}

bool pixelSet(const FT_Bitmap& bitmap, uint32_t x, uint32_t y)
{
    const uint8_t* line = bitmap.buffer + static_cast<int64_t>(y) * bitmap.pitch;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
        return (line[x >> 3] & (0x80 >> (x & 7))) != 0;
    return line[x] >= 128;   // grey: half coverage and more
}

// The glyph in the slot as a cell of set pixels; false for bitmaps we cannot read.
bool copyGlyph(const FT_GlyphSlot slot, Glyph& glyph)
{
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return false;
    if (bitmap.width > largestGlyph || bitmap.rows > largestGlyph ||
        (bitmap.buffer == nullptr && bitmap.width * bitmap.rows != 0))
        return false;
    glyph.width = static_cast<int32_t>(bitmap.width);
    glyph.rows = static_cast<int32_t>(bitmap.rows);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.advance = static_cast<int32_t>(slot->advance.x >> 6);
    glyph.pixels.assign(static_cast<size_t>(glyph.width * glyph.rows), 0);
    for (uint32_t y = 0; y < bitmap.rows; ++y)
        for (uint32_t x = 0; x < bitmap.width; ++x)
            glyph.pixels[y * bitmap.width + x] = pixelSet(bitmap, x, y) ? 1 : 0;
    return true;
}

// Renders codes 0..255. A .FNT face has one charmap and since FreeType 2.10
// none is active, so every code would give glyph 0 without choosing it; its
// glyph 0 is the font's default character, which also stands in for codes
// outside the font's range.
void renderGlyphs(FT_Face face, Font& font)
{
    if (face->charmap == nullptr && face->num_charmaps > 0)
        FT_Set_Charmap(face, face->charmaps[0]);
    for (int32_t code = 0; code < 256; ++code) {
        const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
            continue;
        if (copyGlyph(face->glyph, font.glyphs[code]))
            ++font.glyphCount;
    }
    font.ascent = static_cast<int32_t>(face->size->metrics.ascender >> 6);
    font.cellHeight =
        static_cast<int32_t>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
}

Font* fail(int32_t code, const std::string& text)
{
    setLastError(code, text);
    return nullptr;
}

// One glyph with its bitmap's top-left at (left, top), cut to the frame.
void drawGlyph(const DrawTarget& target, const Glyph& glyph, int64_t left, int64_t top, uint8_t colour)
{
    for (int32_t row = 0; row < glyph.rows; ++row) {
        const int64_t y = top + row;
        if (y < 0 || y >= target.height)
            continue;
        uint8_t* line = target.pixels + y * target.bytesPerLine;
        const uint8_t* bits = glyph.pixels.data() + static_cast<size_t>(row * glyph.width);
        for (int32_t col = 0; col < glyph.width; ++col) {
            const int64_t x = left + col;
            if (bits[col] != 0 && x >= 0 && x < target.width)
                line[x] = colour;
        }
    }
}

}   // namespace

Font* loadFontFile(const char* name)
{
    std::vector<uint8_t> bytes;
    std::string fault;
    if (!readFontFile(name, &bytes, &fault))
        return fail(fontCannotOpen, fault);
    if (bytes.empty())
        return fail(fontUnreadable, "not a readable font file");
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return fail(fontUnreadable, "cannot start the font library");
    FT_Face face = nullptr;
    const FT_Error error =
        FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face);
    Font* font = nullptr;
    if (error != 0)
        fail(fontUnreadable, "not a readable font file");
    else if (!chooseSize(face))
        fail(fontUnreadable, "the font has no usable size");
    else {
        font = new Font;
        renderGlyphs(face, *font);
    }
    if (face != nullptr)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return font;
}

void freeFont(Font* font)
{
    if (font == nullptr)
        return;
    if (softKit().font == font)
        softKit().font = nullptr;
    delete font;
}

int32_t selectFont(Font* font)
{
    if (font == nullptr) {
        softKit().font = nullptr;
        return 0;
    }
    if (font->glyphCount == 0 || font->cellHeight <= 0)
        return 0;
    softKit().font = font;
    return 1;
}

void drawTextAt(int32_t x, int32_t y, const char* text)
{
    const SoftKit& kit = softKit();
    const Font* font = kit.font;
    if (font == nullptr || text == nullptr || kit.target.pixels == nullptr || kit.target.bitsPerPixel != 8)
        return;
    const auto colour = static_cast<uint8_t>(kit.drawColor);
    const int64_t baseline = static_cast<int64_t>(y) + font->ascent;
    int64_t pen = x;
    for (const char* c = text; *c != '\0'; ++c) {
        const Glyph& glyph = font->glyphs[static_cast<uint8_t>(*c)];
        drawGlyph(kit.target, glyph, pen + glyph.left, baseline - glyph.top, colour);
        pen += glyph.advance;
    }
}
