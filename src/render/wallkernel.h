// What the painters of wall columns share: the computed columns of a piece,
// the surfaces they go between, and the plain per-pixel loop every SIMD
// kernel falls back to for the columns it does not take. Below both the
// wall columns' draw and the kernels.
#pragma once
#include <cstdint>

#include "records/screen.h"

// One computed column of a piece: where it goes, which texels it shows and
// how its texture row advances. Rows rowTop..rowBottom - 1 belong to the
// column; v is 0 on rowTop and grows by vStep, one addition per row. Rows
// above firstRow are not written: the screen's, or others' that cover them.
struct ColumnJob {
    int32_t firstColumn = 0;          // first screen column of the run it stands for
    int32_t width = 0;                // screen columns written per row, 1 to 4
    const uint8_t* texel = nullptr;   // texture row 0 of the texture column
    int32_t textureColumn = 0;
    int32_t rowTop = 0;
    int32_t rowBottom = 0;
    int32_t firstRow = 0;   // the first row written (0 or more): those above only advance v
    int32_t plainEnd = 0;   // rows above this one have v < 500 for certain
    double vStep = 0;
};

// The frame and texture the columns of one piece go between.
struct Surfaces {
    uint8_t* frame = nullptr;   // row 0, column 0
    intptr_t framePitch = 0;
    const uint8_t* texture = nullptr;   // row 0, column 0
    intptr_t texturePitch = 0;
};

// A piece has at most one computed column per screen column.
constexpr int32_t maxColumnJobs = screenWidth;

// The reference: each column on its own, one pixel at a time, the texture
// row taken modulo 500 on every pixel. Columns never overlap, so any order
// of painting gives the same frame.
void paintColumnsPlain(const ColumnJob* jobs, int32_t count, const Surfaces& surfaces);
