// The wall piece's draw: perspective-correct texture columns at detail 1, 2 or 4.
#include "render/wallcolumns.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/assets.h"
#include "platform/frame.h"
#include "records/screen.h"
#include "records/state.h"
#include "render/clamped.h"
#include "render/coverage.h"
#include "render/wallpiece.h"
#include "render/wallsimd.h"

namespace {

constexpr int32_t lastRow = screenHeight - 1;

// trunc(u) mod 800 for u >= 0. Below 0 the texture continues to the left
// (floor, then wrap), so a wall passing u = 0 shows no doubled column; a u
// that is not a number shows column 0.
int32_t textureColumn(double u)
{
    if (u >= 0 && u < 2147483648.0) {
        return static_cast<int32_t>(u) % textureWidth;
    }
    if (!std::isfinite(u)) {
        return 0;
    }
    double wrapped = std::fmod(std::floor(u), static_cast<double>(textureWidth));   // exact
    if (wrapped < 0) {
        wrapped += textureWidth;
    }
    return static_cast<int32_t>(wrapped);
}

void swapEnds(WallPiece& piece)
{
    std::swap(piece.xStart, piece.xEnd);
    std::swap(piece.bottomStart, piece.bottomEnd);
    std::swap(piece.topStart, piece.topEnd);
    std::swap(piece.uStart, piece.uEnd);
    std::swap(piece.depthStart, piece.depthEnd);
}

// The row after which rounding could first carry v to 500. With
// h = bottom - top, row k of the column holds v close to k * 500 / h, off by
// far less than 1 even after 2e8 additions; rows with k <= 0.998 h - 1 thus
// hold v below 499, and they need no remainder.
int32_t plainRowsEnd(int32_t rowTop, int32_t rowBottom, double height)
{
    const double lastPlain = std::floor(height * 0.998) - 1;
    if (!(lastPlain >= 0)) {
        return rowTop + 1;   // row 0 of the column holds v = 0
    }
    const int64_t end =
        static_cast<int64_t>(rowTop) + 1 + (lastPlain < 1e9 ? static_cast<int64_t>(lastPlain) : 1000000000);
    return static_cast<int32_t>(std::min<int64_t>(end, rowBottom));
}

// SSE2 where it is built. The AVX2 kernel paints the same bytes but, with
// its eight columns a group, no faster on the processors we measured: it is
// there to be chosen and compared, not taken by default.
WallPath bestPath()
{
    return wallPathAvailable(WallPath::sse2) ? WallPath::sse2 : WallPath::plain;
}

WallPath chosenPath = bestPath();

// The computed columns of the piece being drawn. Kept here so that no frame
// clears them.
ColumnJob pieceColumns[maxColumnJobs];

}   // namespace

int32_t wallDetailStep(int32_t detailLevel)
{
    return detailLevel == 1 || detailLevel == 2 ? detailLevel : 4;
}

void orderEnds(WallPiece& piece)
{
    if (piece.bottomStart < piece.bottomEnd) {
        swapEnds(piece);   // walk from the nearer end
    }
    interpolationEnds.xs1 = piece.xStart;
    interpolationEnds.z1 = piece.depthStart;
    interpolationEnds.u1 = piece.uStart;
    interpolationEnds.xs2 = piece.xEnd;
    interpolationEnds.z2 = piece.depthEnd;
    interpolationEnds.u2 = piece.uEnd;
}

int32_t gatherColumns(WallPiece& piece, int32_t detail, const Bitmap& texture, ColumnJob* jobs)
{
    orderEnds(piece);

    const int32_t xStart = piece.xStart;
    const int32_t xEnd = piece.xEnd;
    const int64_t dir = xEnd <= xStart ? -1 : 1;
    double bottomStep = 0;
    double topStep = 0;
    if (xEnd != xStart) {
        const double width = static_cast<double>(xEnd) - static_cast<double>(xStart);
        bottomStep =
            (static_cast<double>(piece.bottomEnd) - static_cast<double>(piece.bottomStart)) / width * detail;
        topStep = (static_cast<double>(piece.topEnd) - static_cast<double>(piece.topStart)) / width * detail;
    }

    int32_t count = 0;
    double bottom = piece.bottomStart;
    double top = piece.topStart;
    for (int64_t x = xStart; dir > 0 ? x <= xEnd : x >= xEnd; x += dir * detail) {
        const int32_t rowTop = truncClamped(top, -projectionLimit, projectionLimit);
        const int32_t rowBottom =
            bottom > lastRow ? lastRow : truncClamped(bottom, -projectionLimit, projectionLimit);
        if (rowTop < rowBottom) {
            // The computed column and its copies toward xEnd, never past it.
            const int64_t rem = static_cast<int64_t>(xEnd) - x;
            const int64_t copies = std::min<int64_t>(rem < 0 ? -rem : rem, detail - 1);
            int64_t first = rem < 0 ? x - copies : x;
            int64_t last = rem < 0 ? x : x + copies;
            first = std::max<int64_t>(first, 0);
            last = std::min<int64_t>(last, screenWidth - 1);
            if (first <= last && rowBottom > 0 && count < maxColumnJobs) {
                const double u = interpolateAt(static_cast<double>(x)).u;
                const double height = bottom - top;   // unclamped: the texture takes all 500 rows
                ColumnJob& job = jobs[count++];
                job.firstColumn = static_cast<int32_t>(first);
                job.width = static_cast<int32_t>(last - first + 1);
                job.textureColumn = textureColumn(u);
                job.texel = texture.pixels + job.textureColumn;
                job.rowTop = rowTop;
                job.rowBottom = rowBottom;
                job.firstRow = 0;
                job.plainEnd = plainRowsEnd(rowTop, rowBottom, height);
                job.vStep = 500.0 / height;
            }
        }
        bottom = bottom + dir * bottomStep;
        top = top + dir * topStep;
    }
    return count;
}

void paintColumnsPlain(const ColumnJob* jobs, int32_t count, const Surfaces& surfaces)
{
    for (int32_t i = 0; i < count; ++i) {
        const ColumnJob& job = jobs[i];
        double v = 0;
        for (int32_t y = job.rowTop; y < job.rowBottom; ++y) {
            // Rows above the screen (or above the first row written) are
            // not written but still advance v.
            if (y >= job.firstRow) {
                const int32_t row = static_cast<int32_t>(v) % textureHeight;
                const uint8_t texel = job.texel[row * surfaces.texturePitch];
                uint8_t* out = surfaces.frame + y * surfaces.framePitch + job.firstColumn;
                for (int32_t c = 0; c < job.width; ++c) {
                    out[c] = texel;
                }
            }
            v += job.vStep;
        }
    }
}

bool wallPathAvailable(WallPath path)
{
    switch (path) {
    case WallPath::plain:
        return true;
    case WallPath::sse2:
        return sse2KernelBuilt();
    case WallPath::avx2:
        return avx2KernelRuns();
    }
    return false;
}

WallPath wallPath()
{
    return chosenPath;
}

bool useWallPath(WallPath path)
{
    if (!wallPathAvailable(path)) {
        return false;
    }
    chosenPath = path;
    return true;
}

const char* wallPathName(WallPath path)
{
    switch (path) {
    case WallPath::plain:
        return "plain";
    case WallPath::sse2:
        return "SSE2";
    case WallPath::avx2:
        return "AVX2";
    }
    return "?";
}

void paintColumns(const ColumnJob* jobs, int32_t count, const Surfaces& surfaces)
{
    switch (chosenPath) {
    case WallPath::avx2:
        paintColumnsAvx2(jobs, count, surfaces);
        return;
    case WallPath::sse2:
        paintColumnsSse2(jobs, count, surfaces);
        return;
    case WallPath::plain:
        break;
    }
    paintColumnsPlain(jobs, count, surfaces);
}

namespace {

void recordRows(const WallPiece& piece, const ColumnJob* jobs, int32_t count, WallColumnRows* rows)
{
    const int32_t first = std::max(piece.firstX, 0);
    const int32_t last = std::min(piece.lastX, screenWidth - 1);
    for (int32_t x = first; x <= last; ++x) {
        rows[x] = {0, 0};
    }
    for (int32_t i = 0; i < count; ++i) {
        const ColumnJob& job = jobs[i];
        const WallColumnRows painted = {static_cast<int16_t>(std::max(job.rowTop, 0)),
                                        static_cast<int16_t>(job.rowBottom)};
        for (int32_t c = 0; c < job.width; ++c) {
            rows[job.firstColumn + c] = painted;
        }
    }
}

// The frame being drawn and the wall texture, as the columns go between
// them; false when either is missing.
bool paintSurfaces(Surfaces* surfaces)
{
    const Bitmap* texture = gameState.wallTexture;
    const DrawTarget* target = currentDrawTarget();
    if (target == nullptr || target->pixels == nullptr || texture == nullptr || texture->pixels == nullptr) {
        return false;
    }
    surfaces->frame = target->pixels;
    surfaces->framePitch = target->bytesPerLine;
    surfaces->texture = texture->pixels;
    surfaces->texturePitch = texture->bytesPerLine;
    return true;
}

// Room for the columns of a piece cut round what later drawables paint:
// each screen column at most once above and once below.
ColumnJob visibleColumns[2 * screenWidth];

// Of the job's rows in screen columns first..first + width - 1, those that
// later drawables do not paint, as jobs of their own (v still counted from
// the job's top row). Returns how many were added at out.
int32_t visiblePart(const ColumnJob& job, int32_t first, int32_t width, const LaterRows& later,
                    ColumnJob* out)
{
    const int32_t top = later.top[first];
    const int32_t bottom = later.bottom[first];
    ColumnJob part = job;
    part.firstColumn = first;
    part.width = width;
    if (top > bottom) {
        out[0] = part;   // nothing later in these columns
        return 1;
    }
    int32_t n = 0;
    const int32_t from = std::max(job.rowTop, job.firstRow);
    if (from < std::min(job.rowBottom, top)) {
        out[n] = part;
        out[n].firstRow = from;
        out[n].rowBottom = std::min(job.rowBottom, top);
        ++n;
    }
    if (job.rowBottom > bottom + 1) {
        out[n] = part;
        out[n].firstRow = std::max(from, bottom + 1);
        ++n;
    }
    return n;
}

// A column whose later rows fall apart, one pixel at a time.
void paintUncovered(const ColumnJob& job, int32_t x, const LaterRows& later, const Surfaces& surfaces)
{
    double v = 0;
    for (int32_t y = job.rowTop; y < job.rowBottom; ++y) {
        if (y >= job.firstRow && !later.taken(x, y)) {
            const int32_t row = static_cast<int32_t>(v) % textureHeight;
            surfaces.frame[y * surfaces.framePitch + x] = job.texel[row * surfaces.texturePitch];
        }
        v += job.vStep;
    }
}

// Whether later drawables paint nothing in the job's columns.
bool clearOfLater(const ColumnJob& job, const LaterRows& later)
{
    for (int32_t x = job.firstColumn; x < job.firstColumn + job.width; ++x) {
        if (later.top[x] <= later.bottom[x] || later.split[x]) {
            return false;
        }
    }
    return true;
}

// The job cut round the later rows into visibleColumns from n; columns whose
// later rows fall apart are painted here. Returns the new end of the list.
int32_t cutRoundLater(const ColumnJob& job, const LaterRows& later, const Surfaces& surfaces, int32_t n)
{
    const int32_t last = job.firstColumn + job.width - 1;
    bool same = true;   // the same later rows in all of the job's columns
    for (int32_t x = job.firstColumn; x <= last; ++x) {
        same = same && !later.split[x] && later.top[x] == later.top[job.firstColumn] &&
               later.bottom[x] == later.bottom[job.firstColumn];
    }
    if (same) {
        return n + visiblePart(job, job.firstColumn, job.width, later, visibleColumns + n);
    }
    for (int32_t x = job.firstColumn; x <= last; ++x) {
        if (later.split[x]) {
            paintUncovered(job, x, later, surfaces);
        } else {
            n += visiblePart(job, x, 1, later, visibleColumns + n);
        }
    }
    return n;
}

// Runs of jobs clear of later rows are painted as they stand, so that the
// kernels take them together; the others are cut and painted in their runs.
void paintRoundLater(const ColumnJob* jobs, int32_t count, const LaterRows& later, const Surfaces& surfaces)
{
    int32_t i = 0;
    while (i < count) {
        const int32_t start = i;
        while (i < count && clearOfLater(jobs[i], later)) {
            ++i;
        }
        if (i > start) {
            paintColumns(jobs + start, i - start, surfaces);
        }
        int32_t n = 0;
        while (i < count && !clearOfLater(jobs[i], later)) {
            n = cutRoundLater(jobs[i], later, surfaces, n);
            ++i;
        }
        if (n > 0) {
            paintColumns(visibleColumns, n, surfaces);
        }
    }
}

}   // namespace

void drawWallPieceBelow(WallPiece& piece, const LaterRows& later)
{
    Surfaces surfaces;
    if (!paintSurfaces(&surfaces)) {
        drawWallPiece(piece, nullptr);
        return;
    }
    lockFrame();
    const int32_t count =
        gatherColumns(piece, wallDetailStep(gameState.detailLevel), *gameState.wallTexture, pieceColumns);
    paintRoundLater(pieceColumns, count, later, surfaces);
    unlockFrame();
}

void drawWallPiece(WallPiece& piece, WallColumnRows* rows)
{
    lockFrame();
    Surfaces surfaces;
    if (!paintSurfaces(&surfaces)) {
        orderEnds(piece);   // nothing to paint on, but the ends are left as a draw leaves them
        if (rows != nullptr) {
            recordRows(piece, nullptr, 0, rows);
        }
        unlockFrame();
        return;
    }
    const int32_t count =
        gatherColumns(piece, wallDetailStep(gameState.detailLevel), *gameState.wallTexture, pieceColumns);
    paintColumns(pieceColumns, count, surfaces);
    if (rows != nullptr) {
        recordRows(piece, pieceColumns, count, rows);
    }
    unlockFrame();
}

void WallPiece::draw()
{
    drawWallPiece(*this, nullptr);
}
