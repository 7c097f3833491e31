// The kit's font record: every character of 0..255 rendered once, at load,
// into a cell of set pixels, so that drawing text needs no font library.
// Not a game header: the game holds a Font only through its pointer.
#pragma once
#include <cstdint>
#include <vector>

struct Glyph {
    int32_t width = 0;             // bitmap columns
    int32_t rows = 0;              // bitmap rows
    int32_t left = 0;              // from the pen to the bitmap's left column
    int32_t top = 0;               // from the baseline up to the bitmap's top row
    int32_t advance = 0;           // pen step to the next character
    std::vector<uint8_t> pixels;   // width x rows, row-major, 1 = set
};

struct Font {
    Glyph glyphs[256];        // by 8-bit character code
    int32_t glyphCount = 0;   // codes whose glyph could be rendered
    int32_t cellHeight = 0;   // rows of a text line
    int32_t ascent = 0;       // from the cell's top down to the baseline
};
