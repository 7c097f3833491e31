// skeleton-fontgen: renders a monospace outline font into a Windows 2.x .FNT bitmap font.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "toolfiles.h"
#include "version.h"

namespace {

constexpr size_t maxSourceBytes = size_t{64} << 20;   // the outline font read, at most

// The cell size, the point size and the internal leading in the header are all worked out from
// this one number, so changing it resizes the whole font.
constexpr int32_t pixelsPerEm = 12;   // 12 px em: a 7 x 14 cell with DejaVu Sans Mono
constexpr int32_t resolution = 96;    // dots per inch written to the header
// The header stores the first and last character as single bytes, and the char table has an entry
// for each code between them: 224 characters here.
constexpr int32_t firstChar = 32;
constexpr int32_t lastChar = 255;
constexpr int32_t defaultChar = 127;   // drawn as a hollow box; stands in for the rest
constexpr int32_t breakChar = 32;
constexpr int32_t headerSize = 118;    // the 2.0 header, up to dfReserved
constexpr int32_t charEntrySize = 4;   // 2-byte width, 2-byte offset
constexpr char faceName[] = "DejaVu Sans Mono";
constexpr char copyright[] = "(c) 2003 Bitstream, Inc. DejaVu changes are public domain.";
// The count includes the closing zero, so at most 59 visible characters fit before the copy in
// writeHeader would run into dfType at offset 66.
static_assert(sizeof copyright <= 60, "dfCopyright holds 60 characters");

constexpr char usage[] = "usage: skeleton-fontgen [--sample FILE.png] SOURCE.ttf OUT.fnt\n"
                         "\n"
                         "Renders the outline font SOURCE.ttf at 12 pixels per em, hinted and\n"
                         "monochrome, into OUT.fnt: a Windows 2.x (version 0x0200) raster font with a\n"
                         "monospace cell of about 7 x 14 pixels, 1 bit per pixel, characters 32-255 in\n"
                         "the Windows-1252 code page; characters the source lacks (and 127) show a\n"
                         "hollow box, the default character.\n"
                         "\n"
                         "  --sample FILE.png  load OUT.fnt back through FreeType and draw a sample\n"
                         "                     of its characters into FILE.png (scaled 4x) to look at\n"
                         "  --help             show this text\n"
                         "  --version          show the version\n";

// Windows-1252 codes 0x80..0x9f; 0 where the code page leaves a hole.
constexpr uint16_t cp1252High[32] = {
    0x20ac, 0,      0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017d, 0,      0,      0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0,      0x017e, 0x0178,
};

// Gives the Unicode value to look up for a font code, or 0 when renderCells is to draw the box.
// For example 0x80 gives 0x20ac, the hole 0x81 gives 0, and 0x41 stays 0x41.
uint32_t unicodeOf(int32_t code)
{
    // Tested first, so that 127 shows the box even when the source font has a glyph for that code.
    if (code == defaultChar)
        return 0;
    if (code >= 0x80 && code < 0xa0)
        return cp1252High[code - 0x80];
    // Outside 0x80..0x9f Windows-1252 and Unicode agree for the codes this tool writes.
    return static_cast<uint32_t>(code);
}

// One character cell, one byte per pixel (0 or 1), row-major.
struct Cell {
    std::vector<uint8_t> pixels;
};

// One set of sizes holds for the whole font, and each Cell is indexed with it as y * width + x.
// The baseline lies just below row ascent - 1; the remaining height - ascent rows are for
// descenders.
struct CellMetrics {
    int32_t width = 0;
    int32_t height = 0;
    int32_t ascent = 0;
};

Cell blankCell(const CellMetrics& m)
{
    return Cell{std::vector<uint8_t>(static_cast<size_t>(m.width * m.height), 0)};
}

// A hollow box from the x-height down to the baseline.
Cell boxCell(const CellMetrics& m, int32_t top)
{
    Cell cell = blankCell(m);
    const int32_t left = 1;
    // Leaves one empty column on each side, so neighbouring boxes don't touch: a cell 7 wide uses
    // columns 1 to 5.
    const int32_t right = m.width - 2;
    const int32_t bottom = m.ascent - 1;
    // A top below the last row above the baseline draws nothing and leaves the cell blank.
    for (int32_t y = top; y <= bottom; ++y)
        for (int32_t x = left; x <= right; ++x)
            if (y == top || y == bottom || x == left || x == right)
                cell.pixels[static_cast<size_t>(y * m.width + x)] = 1;
    return cell;
}

// Copies the rendered mono glyph into the cell. A glyph that pokes out on one
// side only is moved inside when it fits; what still sticks out is cut.
Cell glyphCell(const FT_GlyphSlot slot, const CellMetrics& m)
{
    Cell cell = blankCell(m);
    const FT_Bitmap& bitmap = slot->bitmap;
    const int32_t width = static_cast<int32_t>(bitmap.width);
    int32_t left = slot->bitmap_left;
    // A glyph 5 wide at left 3 in a cell of 7 would end at column 8, so it moves to 2. Since the
    // glyph is no wider than the cell, the second shift can't make left negative again. A wider
    // glyph keeps its place and loses columns.
    if (width <= m.width) {
        if (left < 0)
            left = 0;
        if (left + width > m.width)
            left = m.width - width;
    }
    // FreeType counts bitmap_top upwards from the baseline, while cell rows count downwards from
    // the top: with an ascent of 11, a glyph reaching 9 above the baseline starts at row 2. A
    // taller one gives a negative row, which the loop below cuts.
    const int32_t top = m.ascent - slot->bitmap_top;
    for (int32_t row = 0; row < static_cast<int32_t>(bitmap.rows); ++row) {
        // Rows are found through pitch, not width, because FreeType may pad each row.
        const uint8_t* line = bitmap.buffer + row * bitmap.pitch;
        for (int32_t col = 0; col < width; ++col) {
            const int32_t x = left + col;
            const int32_t y = top + row;
            if (x < 0 || y < 0 || x >= m.width || y >= m.height)
                continue;
            // Mono bitmaps hold 8 pixels per byte, leftmost in the high bit: column 10 is byte 1,
            // mask 0x20.
            if (line[col >> 3] & (0x80 >> (col & 7)))
                cell.pixels[static_cast<size_t>(y * m.width + x)] = 1;
        }
    }
    return cell;
}

// Rounds to the nearest pixel by adding half a unit before dividing. At 2048 units per em, 1901
// units give (22812 + 1024) / 2048 = 11. This holds for values from zero up, as the division cuts
// towards zero; measureCell therefore flips the sign of the descender first.
int32_t roundedPixels(int32_t fontUnits, int32_t unitsPerEm)
{
    return (fontUnits * pixelsPerEm + unitsPerEm / 2) / unitsPerEm;
}

// The cell of the source face at our size: the design ascender and
// descender, each rounded to whole pixels, give the height (FreeType's own
// size metrics round both outwards, a row more than the text needs); the
// hinted advance of "M" gives the width. Accents on capitals may lose their
// top row.
bool measureCell(FT_Face face, CellMetrics& m)
{
    // Only the advance is needed, so nothing is rendered, but the mono target must match
    // renderCells for the hinted width to fit the glyphs. The second test keeps roundedPixels from
    // dividing by zero.
    if (FT_Load_Char(face, 'M', FT_LOAD_TARGET_MONO) != 0 || face->units_per_EM == 0)
        return false;
    // FreeType gives the advance in 1/64 pixel: 448 becomes 7.
    m.width = static_cast<int32_t>(face->glyph->advance.x >> 6);
    m.ascent = roundedPixels(face->ascender, face->units_per_EM);
    m.height = m.ascent + roundedPixels(-face->descender, face->units_per_EM);
    // The limits keep a cell within two byte columns and 64 bytes, which also bounds the size of
    // the finished file.
    return m.width > 0 && m.width <= 16 && m.height > 0 && m.height <= 32;
}

// Appends exactly one cell per code, in code order, when it succeeds. buildFnt relies on this: it
// knows a character only by its position, code minus firstChar. The face must already be set to
// the size that m was measured at.
bool renderCells(FT_Face face, const CellMetrics& m, std::vector<Cell>& cells)
{
    // Half the ascent serves as the height of the box if the source can't render an "x".
    int32_t xTop = m.ascent / 2;
    if (FT_Load_Char(face, 'x', FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0)
        xTop = m.ascent - face->glyph->bitmap_top;
    const Cell box = boxCell(m, xTop);
    for (int32_t code = firstChar; code <= lastChar; ++code) {
        const uint32_t unicode = unicodeOf(code);
        // FreeType returns index 0 for a character the font lacks, so holes in the code page and
        // missing glyphs take the same path to the box.
        const FT_UInt index = unicode != 0 ? FT_Get_Char_Index(face, unicode) : 0;
        if (index == 0) {
            cells.push_back(box);
            continue;
        }
        // Unlike a missing glyph, one that exists but fails to render ends the run. The pixel mode
        // matters because glyphCell reads the buffer as 1 bit per pixel.
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0 ||
            face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
            std::fprintf(stderr, "skeleton-fontgen: cannot render character %d\n", code);
            return false;
        }
        cells.push_back(glyphCell(face->glyph, m));
    }
    return true;
}

// The put functions overwrite bytes and never grow the buffer, so it must already reach past the
// last byte written. Higher bits that don't fit are dropped.
void put8(std::vector<uint8_t>& out, size_t at, int32_t value)
{
    out[at] = static_cast<uint8_t>(value);
}

// Low byte first, as the format wants: 0x0200 is stored as 00 02.
void put16(std::vector<uint8_t>& out, size_t at, int32_t value)
{
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

void put32(std::vector<uint8_t>& out, size_t at, int32_t value)
{
    put16(out, at, value & 0xffff);
    put16(out, at + 2, (value >> 16) & 0xffff);
}

// A cell as the file stores it: byte columns 8 pixels wide, left to right,
// each column top row first, the leftmost pixel in the high bit.
void appendColumns(std::vector<uint8_t>& out, const Cell& cell, const CellMetrics& m)
{
    for (int32_t column = 0; column < (m.width + 7) / 8; ++column)
        for (int32_t y = 0; y < m.height; ++y) {
            // Bits to the right of the cell stay 0. In a cell 7 wide, a row with only its first
            // and last pixel set becomes 0x80 | 0x02 = 0x82.
            uint8_t bits = 0;
            for (int32_t bit = 0; bit < 8; ++bit) {
                const int32_t x = column * 8 + bit;
                if (x < m.width && cell.pixels[static_cast<size_t>(y * m.width + x)] != 0)
                    bits |= static_cast<uint8_t>(0x80 >> bit);
            }
            out.push_back(bits);
        }
}

// The header fields, at their offsets in the 2.0 layout.
void writeHeader(std::vector<uint8_t>& out, const CellMetrics& m, int32_t bitsOffset, int32_t faceOffset,
                 int32_t widthBytes)
{
    put16(out, 0, 0x0200);                                      // dfVersion
    // The size is taken from the buffer itself, so the bitmaps and the face name must be in it
    // before the header is written.
    put32(out, 2, static_cast<int32_t>(out.size()));            // dfSize
    // The rest of the 60 bytes keeps the zeros that buildFnt filled in.
    std::memcpy(out.data() + 6, copyright, sizeof copyright);   // dfCopyright[60]
    put16(out, 66, 0);                                          // dfType: raster
    // 12 pixels at 96 dots per inch are 12 * 72 / 96 = 9 points.
    put16(out, 68, pixelsPerEm * 72 / resolution);              // dfPoints
    put16(out, 70, resolution);                                 // dfVertRes
    put16(out, 72, resolution);                                 // dfHorizRes
    put16(out, 74, m.ascent);                                   // dfAscent
    put16(out, 76, m.height - pixelsPerEm);                     // dfInternalLeading
    put16(out, 78, 0);                                          // dfExternalLeading
    put8(out, 80, 0);                                           // dfItalic
    put8(out, 81, 0);                                           // dfUnderline
    put8(out, 82, 0);                                           // dfStrikeOut
    put16(out, 83, 400);                                        // dfWeight: normal
    put8(out, 85, 0);                                           // dfCharSet: ANSI (Windows-1252)
    put16(out, 86, m.width);                                    // dfPixWidth: fixed pitch
    put16(out, 88, m.height);                                   // dfPixHeight
    put8(out, 90, 0x30);                                        // dfPitchAndFamily: modern, fixed pitch
    put16(out, 91, m.width);                                    // dfAvgWidth
    put16(out, 93, m.width);                                    // dfMaxWidth
    put8(out, 95, firstChar);                                   // dfFirstChar
    put8(out, 96, lastChar);                                    // dfLastChar
    // Stored relative to the first character: 127 - 32 = 95.
    put8(out, 97, defaultChar - firstChar);                     // dfDefaultChar, from dfFirstChar
    put8(out, 98, breakChar - firstChar);                       // dfBreakChar, from dfFirstChar
    put16(out, 99, widthBytes);                                 // dfWidthBytes
    put32(out, 101, 0);                                         // dfDevice: none
    put32(out, 105, faceOffset);                                // dfFace
    put32(out, 109, 0);                                         // dfBitsPointer: set by a loader
    put32(out, 113, bitsOffset);                                // dfBitsOffset
    put8(out, 117, 0);                                          // dfReserved
}

// Header, char table (one entry per character and a sentinel that points to
// a blank cell), the glyph bitmaps, the face name.
std::vector<uint8_t> buildFnt(const std::vector<Cell>& cells, const CellMetrics& m)
{
    // For a 7 x 14 cell there are 224 + 1 = 225 entries, the bitmaps start at 118 + 225 * 4 =
    // 1018, and each cell takes 14 bytes.
    const int32_t entries = static_cast<int32_t>(cells.size()) + 1;
    const int32_t bitsOffset = headerSize + entries * charEntrySize;
    const int32_t cellBytes = (m.width + 7) / 8 * m.height;
    // Header and char table are given their space at once and filled in place; everything after
    // them is appended.
    std::vector<uint8_t> out(static_cast<size_t>(bitsOffset), 0);
    for (int32_t k = 0; k < entries; ++k) {
        put16(out, static_cast<size_t>(headerSize + k * charEntrySize), m.width);
        // Offsets count from the start of the file. In a 7 x 14 font "A" (65) is entry 33, at 1018
        // + 33 * 14 = 1480. The cells must be appended in this same order.
        put16(out, static_cast<size_t>(headerSize + k * charEntrySize + 2), bitsOffset + k * cellBytes);
    }
    for (const Cell& cell : cells)
        appendColumns(out, cell, m);
    appendColumns(out, blankCell(m), m);
    const auto faceOffset = static_cast<int32_t>(out.size());
    // sizeof takes the closing zero along, which ends the name in the file.
    out.insert(out.end(), faceName, faceName + sizeof faceName);
    // The bytes of one pixel row across all the glyphs, sentinel included, rounded up to an even
    // number: 225 becomes 226.
    const int32_t widthBytes = (entries * ((m.width + 7) / 8) + 1) & ~1;
    writeHeader(out, m, bitsOffset, faceOffset, widthBytes);
    return out;
}

// Expects one byte per pixel, width * height of them, without padding between rows. Once the
// output is open, each way out ends in either discardOutput or commitOutput.
bool writeGreyPng(const char* name, const std::vector<uint8_t>& grey, int32_t width, int32_t height)
{
    Output out;
    std::string error;
    if (!openOutput(name, &out, &error))
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handlers given, libpng reports an error by jumping back here, so this branch
    // cleans up for all the png calls below.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        discardOutput(&out);
        return false;
    }
    png_init_io(png, out.file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < height; ++y)
        png_write_row(png, grey.data() + static_cast<size_t>(y) * static_cast<size_t>(width));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return commitOutput(&out, &error);
}

// Draws every character of the written font, 32 to a line, as FreeType's
// winfnt driver reads it back, scaled 4x with a grey grid between cells.
bool writeSample(FT_Library library, const std::vector<uint8_t>& fnt, const char* fntName,
                 const char* pngName)
{
    FT_Face face = nullptr;
    // FreeType reads from this buffer without copying it, so fnt has to stay unchanged until the
    // face is closed.
    if (FT_New_Memory_Face(library, fnt.data(), static_cast<FT_Long>(fnt.size()), 0, &face) != 0) {
        std::fprintf(stderr, "skeleton-fontgen: FreeType cannot read %s\n", fntName);
        return false;
    }
    // FreeType picks only a Unicode charmap by itself. Choosing the font's own map lets the loop
    // below ask for plain codes from 32 to 255.
    FT_Set_Charmap(face, face->charmaps[0]);
    // A bitmap font can't be scaled; its one stored strike is chosen by index instead.
    FT_Select_Size(face, 0);
    const int32_t cellW = face->available_sizes[0].width;
    const int32_t cellH = face->available_sizes[0].height;
    constexpr int32_t perLine = 32;
    constexpr int32_t scale = 4;
    // Rounds up to whole lines: (224 + 31) / 32 = 7.
    const int32_t lines = (lastChar - firstChar + 1 + perLine - 1) / perLine;
    const int32_t width = perLine * (cellW + 1) * scale;
    const int32_t height = lines * (cellH + 1) * scale;
    std::vector<uint8_t> grey(static_cast<size_t>(width * height), 255);
    for (int32_t code = firstChar; code <= lastChar; ++code) {
        if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
            continue;
        const int32_t cellX = (code - firstChar) % perLine * (cellW + 1);
        const int32_t cellY = (code - firstChar) / perLine * (cellH + 1);
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        // Row and column -1 are the grid line above and to the left of the cell.
        for (int32_t y = -1; y < cellH; ++y)
            for (int32_t x = -1; x < cellW; ++x) {
                // The bitmap may be smaller than the cell, so pixels outside it stay white rather
                // than being read.
                uint8_t value = 255;
                if (x < 0 || y < 0)
                    value = 200;
                else if (y < static_cast<int32_t>(bitmap.rows) && x < static_cast<int32_t>(bitmap.width) &&
                         (bitmap.buffer[y * bitmap.pitch + (x >> 3)] & (0x80 >> (x & 7))))
                    value = 0;
                for (int32_t sy = 0; sy < scale; ++sy)
                    for (int32_t sx = 0; sx < scale; ++sx) {
                        // Adding 1 and taking one scaled pixel off again puts the grid just before
                        // the cell. At the left edge of the picture it falls on -4 to -1 and is
                        // dropped; for the next cell, at x 8, it covers 28 to 31.
                        const int32_t px = (cellX + x + 1) * scale + sx - scale;
                        const int32_t py = (cellY + y + 1) * scale + sy - scale;
                        if (px >= 0 && py >= 0)
                            grey[static_cast<size_t>(py * width + px)] = value;
                    }
            }
    }
    // Has to come before FT_Done_Face, since the names printed belong to the face.
    std::printf("%s: driver %s, family \"%s\", strike %dx%d, %ld glyphs\n", fntName, FT_Get_Font_Format(face),
                face->family_name, cellW, cellH, face->num_glyphs);
    FT_Done_Face(face);
    return writeGreyPng(pngName, grey, width, height);
}

// Carries out the whole job and returns the exit code. Nothing is written until the font has been
// built and its size checked, so a bad source leaves the output file alone.
int generate(const char* sourceName, const char* outName, const char* sampleName)
{
    std::string source, fault, error;
    if (readInput(sourceName, maxSourceBytes, &source, &fault) != InputFault::none) {
        std::fprintf(stderr, "skeleton-fontgen: cannot read the font %s: %s\n", sourceName, fault.c_str());
        return exitNoInput;
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The order counts: each call needs what the one before it set up, and the first failure stops
    // the chain. The width of 0 tells FreeType to use the height for both.
    if (FT_Init_FreeType(&library) != 0 ||
        FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(source.data()),
                           static_cast<FT_Long>(source.size()), 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, pixelsPerEm) != 0) {
        std::fprintf(stderr, "skeleton-fontgen: cannot read the font %s\n", sourceName);
        return 1;
    }
    CellMetrics m;
    std::vector<Cell> cells;
    if (!measureCell(face, m) || !renderCells(face, m, cells)) {
        std::fprintf(stderr, "skeleton-fontgen: %s gives no usable cell\n", sourceName);
        return 1;
    }
    // The source text must live until here, as the face reads from it. The cells hold their own
    // pixels and don't need it any longer.
    FT_Done_Face(face);
    const std::vector<uint8_t> fnt = buildFnt(cells, m);
    if (fnt.size() > 0xffff) {   // 2.0 char table offsets are 16 bits
        std::fprintf(stderr, "skeleton-fontgen: the font is too large for the 2.0 format\n");
        return 1;
    }
    if (!writeOutput(outName, std::string(fnt.begin(), fnt.end()), &error)) {
        std::fprintf(stderr, "skeleton-fontgen: cannot write %s: %s\n", outName, error.c_str());
        return exitCantCreate;
    }
    int status = 0;
    // Draws from the bytes in memory, the same ones just handed to writeOutput. If the sample
    // fails, the font stays written and only the exit code changes.
    if (sampleName != nullptr && !writeSample(library, fnt, outName, sampleName)) {
        std::fprintf(stderr, "skeleton-fontgen: cannot write the sample %s\n", sampleName);
        status = exitCantCreate;
    }
    FT_Done_FreeType(library);
    return status;
}

// Empty when the words name a source and an output none of which is
// another; else what is wrong.
std::string problemWith(const std::vector<const char*>& files, const std::string& sample)
{
    // Comes first because the lines below index both names.
    if (files.size() != 2)
        return "give a source font and an output file";
    const std::vector<NamedFile> outputs{{files[1], "the font"}, {sample, "the sample"}};
    return findClash({{files[0], "the source font"}}, outputs);
}

}   // namespace

int main(int argc, char** argv)
{
    const char* sample = nullptr;
    std::vector<const char*> files;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("skeleton-fontgen %s\n", skeletonVersion);
            return 0;
        }
        // When --sample is the last word there is no file name to take, and it falls through to
        // the unknown option message. If it is given twice, the later name wins.
        if (arg == "--sample" && k + 1 < argc)
            sample = argv[++k];
        else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "skeleton-fontgen: unknown option %s\n%s", arg.c_str(), usage);
            return exitUsage;
        } else
            files.push_back(argv[k]);
    }
    // Runs before generate opens anything, so a sample or font named like the source is refused
    // while the source is still intact.
    const std::string problem = problemWith(files, sample != nullptr ? sample : "");
    if (!problem.empty()) {
        std::fprintf(stderr, "skeleton-fontgen: %s\n%s", problem.c_str(), usage);
        return exitUsage;
    }
    return generate(files[0], files[1], sample);
}
