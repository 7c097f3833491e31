// A wall piece's draw in two steps: gathering its computed columns, then
// painting them, by the plain per-pixel loop or by a SIMD kernel that
// writes the same bytes.
#pragma once
#include <cstdint>

#include "render/wallkernel.h"

struct WallPiece;
struct Bitmap;

// Detail levels other than 1 and 2 draw every fourth column.
int32_t wallDetailStep(int32_t detailLevel);

// Exchanges the piece's ends when the second one is nearer (its bottom edge
// lower), so that the walk starts at the nearer end, and makes them the
// interpolation ends.
void orderEnds(WallPiece& piece);

// Orders the ends, then fills jobs with the columns that write at least
// one pixel of the screen. Returns their number.
int32_t gatherColumns(WallPiece& piece, int32_t detail, const Bitmap& texture, ColumnJob* jobs);

// The ways of painting the gathered columns; every one writes the bytes the
// plain loop writes.
enum class WallPath : int32_t { plain, sse2, avx2 };

// Whether this build has the path and this processor can run it.
bool wallPathAvailable(WallPath path);
// The path the draw uses: SSE2 where the build has it, else the plain loop,
// unless another is chosen.
WallPath wallPath();
// Chooses the path (for tests and the benchmark); an unavailable path
// leaves the choice as it was and returns false.
bool useWallPath(WallPath path);
const char* wallPathName(WallPath path);

// Paints the columns by the path in use.
void paintColumns(const ColumnJob* jobs, int32_t count, const Surfaces& surfaces);

// The rows a wall piece paints in one screen column: top..bottom - 1, none
// when top >= bottom.
struct WallColumnRows {
    int16_t top;
    int16_t bottom;
};

// Draws the piece as its draw does. rows, when given (640 entries), receives
// for every column from firstX to lastX the rows painted there.
void drawWallPiece(WallPiece& piece, WallColumnRows* rows);

// What drawables painted later than a piece paint in each screen column (640
// entries each): rows top..bottom for certain (none when bottom < top), and
// where split is set, every row for which taken(x, y) says so.
struct LaterRows {
    const int16_t* top;
    const int16_t* bottom;
    const bool* split;
    bool (*taken)(int32_t x, int32_t y);
};

// Draws the piece as its draw does, but for the rows that later drawables
// paint: the frame ends up the same as with the whole draw painted over by
// them, and those rows are left as they are.
void drawWallPieceBelow(WallPiece& piece, const LaterRows& later);
