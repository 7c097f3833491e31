// The wall piece's draw: perspective-correct texture columns at detail 1, 2 or 4.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/assets.h"
#include "platform/frame.h"
#include "records/screen.h"
#include "records/state.h"
#include "render/clamped.h"
#include "render/coverage.h"
#include "render/drawable.h"

namespace {

constexpr int32_t lastRow = screenHeight - 1;

// Detail levels other than 1 and 2 draw every fourth column.
int32_t detailStep()
{
    const int32_t level = gameState.detailLevel;
    return level == 1 || level == 2 ? level : 4;
}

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

// One computed column of a piece: where it goes, which texels it shows and
// how its texture row advances.
struct ColumnJob {
    int32_t firstColumn = 0;           // first screen column of the run it stands for
    int32_t width = 0;                 // screen columns written per row, 1 to 4
    const uint8_t* texel = nullptr;    // texture row 0 of the texture column
    int32_t textureColumn = 0;
    int32_t rowTop = 0;
    int32_t rowBottom = 0;
    int32_t plainEnd = 0;              // rows above this one have v < 500 for certain
    double vStep = 0;
};

// The frame and texture the columns of one piece go between.
struct Surfaces {
    uint8_t* frame = nullptr;          // row 0, column 0
    intptr_t framePitch = 0;
    const uint8_t* texture = nullptr;  // row 0, column 0
    intptr_t texturePitch = 0;
};

// A column being painted: its next row and the texture row coordinate there.
// v only ever grows by the column's vStep, one addition per row, so every
// row sees the same v whichever way the rows are grouped.
struct ColumnCursor {
    const ColumnJob* job = nullptr;
    int32_t y = 0;
    double v = 0;
};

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
    const int64_t end = static_cast<int64_t>(rowTop) + 1 + (lastPlain < 1e9 ? static_cast<int64_t>(lastPlain) : 1000000000);
    return static_cast<int32_t>(std::min<int64_t>(end, rowBottom));
}

// Writes a texel into the width columns of one row; W = 0 takes the width at run time.
template <int32_t W>
void putTexel(uint8_t* out, uint8_t texel, int32_t width)
{
    const int32_t n = W != 0 ? W : width;
    if (n == 1) {
        out[0] = texel;
    } else if (n == 2) {
        const uint16_t two = static_cast<uint16_t>(texel * 0x0101u);
        std::memcpy(out, &two, 2);
    } else if (n == 4) {
        const uint32_t four = texel * 0x01010101u;
        std::memcpy(out, &four, 4);
    } else {
        const uint16_t two = static_cast<uint16_t>(texel * 0x0101u);
        std::memcpy(out, &two, 2);
        out[2] = texel;
    }
}

// The texel at v: trunc(v) mod 500 for v >= 0.
uint8_t texelAt(const uint8_t* texel, double v, intptr_t texturePitch)
{
    int32_t row = static_cast<int32_t>(v);
    if (row >= textureHeight) {
        row %= textureHeight;
    }
    return texel[row * texturePitch];
}

// Advances the cursor over the rows above the screen, which are not written.
void skipAbove(ColumnCursor& c)
{
    const int32_t end = std::min(c.job->rowBottom, 0);
    const double vStep = c.job->vStep;
    double v = c.v;
    for (int32_t y = c.y; y < end; ++y) {
        v += vStep;
    }
    c.v = v;
    c.y = std::max(c.y, end);
}

// Paints the cursor's rows up to yEnd on its own.
void paintAlone(ColumnCursor& c, int32_t yEnd, const Surfaces& s)
{
    const ColumnJob& job = *c.job;
    const double vStep = job.vStep;
    const int32_t width = job.width;
    const uint8_t* texel = job.texel;
    const intptr_t texturePitch = s.texturePitch;
    double v = c.v;
    int32_t y = c.y;
    uint8_t* out = s.frame + static_cast<intptr_t>(y) * s.framePitch + job.firstColumn;
    const int32_t plainEnd = std::min(yEnd, job.plainEnd);
    for (; y < plainEnd; ++y) {
        putTexel<0>(out, texel[static_cast<int32_t>(v) * texturePitch], width);
        out += s.framePitch;
        v += vStep;
    }
    for (; y < yEnd; ++y) {
        putTexel<0>(out, texelAt(texel, v, texturePitch), width);
        out += s.framePitch;
        v += vStep;
    }
    c.v = v;
    c.y = std::max(c.y, yEnd);
}

// The computed columns of the piece being drawn; a piece has at most one
// per screen column. Kept here so that no frame clears them.
ColumnJob pieceColumns[screenWidth];

constexpr int32_t groupSize = 4;
using CursorGroup = ColumnCursor[groupSize];

// All cursors of the group stand on row y and advance n rows above the
// screen side by side: independent additions overlap where one chain waits.
void skipTogether(CursorGroup& c, int32_t n)
{
    double v[groupSize];
    double vStep[groupSize];
    for (int32_t i = 0; i < groupSize; ++i) {
        v[i] = c[i].v;
        vStep[i] = c[i].job->vStep;
    }
    for (int32_t k = 0; k < n; ++k) {
#pragma GCC unroll 4
        for (int32_t i = 0; i < groupSize; ++i) {
            v[i] += vStep[i];
        }
    }
    for (int32_t i = 0; i < groupSize; ++i) {
        c[i].v = v[i];
        c[i].y += n;
    }
}

#if defined(__SSE2__)
// All cursors of the group stand on row y; paints rows y to yEnd - 1 of
// all of them side by side, where every row holds v below 500. Two columns
// share an SSE2 register: each lane adds and truncates exactly as scalar
// code does, and the texture row times a pitch below 32768 fits the 16-bit
// multiply. W = 0 takes each column's width at run time.
template <int32_t W>
void paintTogether(CursorGroup& c, int32_t y, int32_t yEnd, const Surfaces& s)
{
    __m128d v01 = _mm_set_pd(c[1].v, c[0].v);
    __m128d v23 = _mm_set_pd(c[3].v, c[2].v);
    const __m128d step01 = _mm_set_pd(c[1].job->vStep, c[0].job->vStep);
    const __m128d step23 = _mm_set_pd(c[3].job->vStep, c[2].job->vStep);
    const __m128i pitch = _mm_set1_epi32(static_cast<int32_t>(s.texturePitch));
    const __m128i columns = _mm_set_epi32(c[3].job->textureColumn, c[2].job->textureColumn,
                                          c[1].job->textureColumn, c[0].job->textureColumn);
    int32_t column[groupSize];
    int32_t width[groupSize];
    for (int32_t i = 0; i < groupSize; ++i) {
        column[i] = c[i].job->firstColumn;
        width[i] = c[i].job->width;
    }
    const uint8_t* const texture = s.texture;
    uint8_t* line = s.frame + static_cast<intptr_t>(y) * s.framePitch;
    for (int32_t row = y; row < yEnd; ++row) {
        const __m128i rows = _mm_unpacklo_epi64(_mm_cvttpd_epi32(v01), _mm_cvttpd_epi32(v23));
        const __m128i offsets = _mm_add_epi32(_mm_madd_epi16(rows, pitch), columns);
        const uint64_t low = static_cast<uint64_t>(_mm_cvtsi128_si64(offsets));
        const uint64_t high = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(offsets, offsets)));
        putTexel<W>(line + column[0], texture[static_cast<uint32_t>(low)], width[0]);
        putTexel<W>(line + column[1], texture[low >> 32], width[1]);
        putTexel<W>(line + column[2], texture[static_cast<uint32_t>(high)], width[2]);
        putTexel<W>(line + column[3], texture[high >> 32], width[3]);
        v01 = _mm_add_pd(v01, step01);
        v23 = _mm_add_pd(v23, step23);
        line += s.framePitch;
    }
    _mm_storel_pd(&c[0].v, v01);
    _mm_storeh_pd(&c[1].v, v01);
    _mm_storel_pd(&c[2].v, v23);
    _mm_storeh_pd(&c[3].v, v23);
    for (int32_t i = 0; i < groupSize; ++i) {
        c[i].y = yEnd;
    }
}

// Whether paintTogether can take a group's shared rows: it needs SSE2 and
// a texture pitch that fits its 16-bit multiply.
bool sharedRowsTogether(const Surfaces& s)
{
    return s.texturePitch > 0 && s.texturePitch < 32768;
}

void paintShared(CursorGroup& c, int32_t y, int32_t yEnd, int32_t width, const Surfaces& s)
{
    if (width == 1) {
        paintTogether<1>(c, y, yEnd, s);
    } else if (width == 2) {
        paintTogether<2>(c, y, yEnd, s);
    } else if (width == 4) {
        paintTogether<4>(c, y, yEnd, s);
    } else {
        paintTogether<0>(c, y, yEnd, s);
    }
}
#else
bool sharedRowsTogether(const Surfaces&)
{
    return false;
}

void paintShared(CursorGroup&, int32_t, int32_t, int32_t, const Surfaces&) {}
#endif

// Four columns of a piece. Neighbouring columns share most of their rows:
// those are painted side by side, the ragged ends one column at a time.
void paintGroup(const ColumnJob* jobs, const Surfaces& s)
{
    CursorGroup c;
    int32_t skip = std::numeric_limits<int32_t>::max();
    for (int32_t i = 0; i < groupSize; ++i) {
        c[i].job = &jobs[i];
        c[i].y = jobs[i].rowTop;
        c[i].v = 0;
        skip = std::min(skip, std::max(std::min(jobs[i].rowBottom, 0) - jobs[i].rowTop, 0));
    }
    skipTogether(c, skip);
    int32_t shared = std::numeric_limits<int32_t>::min();
    int32_t sharedEnd = std::numeric_limits<int32_t>::max();
    bool sameWidth = true;
    for (int32_t i = 0; i < groupSize; ++i) {
        skipAbove(c[i]);
        shared = std::max(shared, c[i].y);
        sharedEnd = std::min(sharedEnd, std::min(jobs[i].rowBottom, jobs[i].plainEnd));
        sameWidth = sameWidth && jobs[i].width == jobs[0].width;
    }
    if (shared < sharedEnd && sharedRowsTogether(s)) {
        for (int32_t i = 0; i < groupSize; ++i) {
            paintAlone(c[i], shared, s);
        }
        paintShared(c, shared, sharedEnd, sameWidth ? jobs[0].width : 0, s);
    }
    for (int32_t i = 0; i < groupSize; ++i) {
        paintAlone(c[i], jobs[i].rowBottom, s);
    }
}

void paintSingle(const ColumnJob& job, const Surfaces& s)
{
    ColumnCursor c;
    c.job = &job;
    c.y = job.rowTop;
    skipAbove(c);
    paintAlone(c, job.rowBottom, s);
}

}  // namespace

void WallPiece::draw()
{
    if (bottomStart < bottomEnd) {
        swapEnds(*this);   // walk from the nearer end
    }
    interpolationEnds.xs1 = xStart;
    interpolationEnds.z1 = depthStart;
    interpolationEnds.u1 = uStart;
    interpolationEnds.xs2 = xEnd;
    interpolationEnds.z2 = depthEnd;
    interpolationEnds.u2 = uEnd;

    const int32_t detail = detailStep();
    const int64_t dir = xEnd <= xStart ? -1 : 1;
    double bottomStep = 0;
    double topStep = 0;
    if (xEnd != xStart) {
        const double width = static_cast<double>(xEnd) - static_cast<double>(xStart);
        bottomStep = (static_cast<double>(bottomEnd) - static_cast<double>(bottomStart)) / width * detail;
        topStep = (static_cast<double>(topEnd) - static_cast<double>(topStart)) / width * detail;
    }

    lockFrame();
    const DrawTarget* target = currentDrawTarget();
    const Bitmap* texture = gameState.wallTexture;
    if (target == nullptr || target->pixels == nullptr || texture == nullptr || texture->pixels == nullptr) {
        unlockFrame();
        return;
    }
    Surfaces surfaces;
    surfaces.frame = target->pixels;
    surfaces.framePitch = target->bytesPerLine;
    surfaces.texture = texture->pixels;
    surfaces.texturePitch = texture->bytesPerLine;

    // Columns do not overlap, so the order in which they are painted does
    // not change the picture: gather them, then paint them in groups.
    ColumnJob* const jobs = pieceColumns;
    int32_t jobCount = 0;
    double bottom = bottomStart;
    double top = topStart;
    for (int64_t x = xStart; dir > 0 ? x <= xEnd : x >= xEnd; x += dir * detail) {
        const int32_t rowTop = truncClamped(top, -projectionLimit, projectionLimit);
        const int32_t rowBottom = bottom > lastRow ? lastRow : truncClamped(bottom, -projectionLimit, projectionLimit);
        if (rowTop < rowBottom) {
            // The computed column and its copies toward xEnd, never past it.
            const int64_t rem = static_cast<int64_t>(xEnd) - x;
            const int64_t copies = std::min<int64_t>(rem < 0 ? -rem : rem, detail - 1);
            int64_t first = rem < 0 ? x - copies : x;
            int64_t last = rem < 0 ? x : x + copies;
            first = std::max<int64_t>(first, 0);
            last = std::min<int64_t>(last, screenWidth - 1);
            if (first <= last && rowBottom > 0) {
                const double u = interpolateAt(static_cast<double>(x)).u;
                const double height = bottom - top;   // unclamped: the texture takes all 500 rows
                ColumnJob& job = jobs[jobCount++];
                job.firstColumn = static_cast<int32_t>(first);
                job.width = static_cast<int32_t>(last - first + 1);
                job.textureColumn = textureColumn(u);
                job.texel = texture->pixels + job.textureColumn;
                job.rowTop = rowTop;
                job.rowBottom = rowBottom;
                job.plainEnd = plainRowsEnd(rowTop, rowBottom, height);
                job.vStep = 500.0 / height;
            }
        }
        bottom = bottom + dir * bottomStep;
        top = top + dir * topStep;
    }
    int32_t next = 0;
    for (; next + groupSize <= jobCount; next += groupSize) {
        paintGroup(jobs + next, surfaces);
    }
    for (; next < jobCount; ++next) {
        paintSingle(jobs[next], surfaces);
    }
    unlockFrame();
}
