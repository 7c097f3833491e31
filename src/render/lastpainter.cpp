// Each pixel written once, by its last painter. Every drawable paints fixed
// colours whatever the frame holds, so a pixel's final value is that of the
// last drawable in the order that paints it. Wall pieces never share a
// column, so they are painted first, all of them, as they are. Then the
// order is walked backwards from its end down to its first robot, keeping
// for every screen column the rows that later drawables paint: a wall
// piece only adds its rows, a robot paints the rows of its faces that are
// not yet taken and adds them. A robot whose rows are all taken already in
// every one of its columns is skipped without looking at its faces.
#include "render/lastpainter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/frame.h"
#include "records/robot.h"
#include "records/screen.h"
#include "records/state.h"
#include "render/robotfaces.h"
#include "render/wallcolumns.h"
#include "render/wallpiece.h"

bool lastPainterPainting = true;
LastPainterCounts lastPainterCounts;

namespace {

constexpr int32_t wordsPerColumn = screenHeight / 64 + (screenHeight % 64 != 0 ? 1 : 0);

// The rows of one column that later drawables paint. Nearly every run of a
// wall or a robot crosses the horizon, so the taken rows of a column are
// nearly always one interval, takenTop..takenBottom (empty when the bottom
// lies above the top); a column whose taken rows fall apart switches to a
// bit per row, and its interval then stays a run of rows certainly taken.
int16_t takenTop[screenWidth];
int16_t takenBottom[screenWidth];
bool split[screenWidth];
uint64_t takenBits[screenWidth][wordsPerColumn];

// The drawables of one frame in their order: room for every wall piece and
// every robot of the world, made with the frame pools.
Drawable** sequence = nullptr;
int64_t sequenceCapacity = 0;

// What each wall piece paints, per screen column, for the backward walk.
WallColumnRows wallRows[screenWidth];

bool emptyInterval(int32_t x)
{
    return takenTop[x] > takenBottom[x];
}

bool touches(int32_t x, int32_t top, int32_t bottom)
{
    return !emptyInterval(x) && top <= takenBottom[x] + 1 && bottom >= takenTop[x] - 1;
}

void setInterval(int32_t x, int32_t top, int32_t bottom)
{
    takenTop[x] = static_cast<int16_t>(top);
    takenBottom[x] = static_cast<int16_t>(bottom);
}

void widenInterval(int32_t x, int32_t top, int32_t bottom)
{
    setInterval(x, std::min<int32_t>(takenTop[x], top), std::max<int32_t>(takenBottom[x], bottom));
}

// Bits top..bottom (inclusive, within one word's 64 rows from base) of word w.
uint64_t wordMask(int32_t w, int32_t top, int32_t bottom)
{
    const int32_t base = w * 64;
    const int32_t lo = std::max(top, base) - base;
    const int32_t hi = std::min(bottom, base + 63) - base;
    if (lo > hi) {
        return 0;
    }
    const uint64_t upper = hi == 63 ? ~uint64_t{0} : (uint64_t{1} << (hi + 1)) - 1;
    return upper & ~((uint64_t{1} << lo) - 1);
}

void splitColumn(int32_t x)
{
    split[x] = true;
    ++lastPainterCounts.splitColumns;
    for (int32_t w = 0; w < wordsPerColumn; ++w) {
        takenBits[x][w] = wordMask(w, takenTop[x], takenBottom[x]);
    }
}

// The column's rows top..bottom (inclusive) become taken.
void take(int32_t x, int32_t top, int32_t bottom)
{
    if (!split[x]) {
        if (emptyInterval(x)) {
            setInterval(x, top, bottom);
            return;
        }
        if (touches(x, top, bottom)) {
            widenInterval(x, top, bottom);
            return;
        }
        splitColumn(x);
    }
    for (int32_t w = top / 64; w <= bottom / 64; ++w) {
        takenBits[x][w] |= wordMask(w, top, bottom);
    }
    if (touches(x, top, bottom)) {
        widenInterval(x, top, bottom);
    }
}

// Whether row y of column x is taken, bit by bit, in a column whose taken
// rows fell apart.
bool rowTaken(int32_t x, int32_t y)
{
    return (takenBits[x][y / 64] >> (y % 64) & 1) != 0;
}

// Where a robot's pixels go: the frame and the robots' own pitch and step.
struct RobotTarget {
    uint8_t* pixels;
    intptr_t pitch;
    intptr_t step;
};

// Most runs a robot paints here are a few rows long, the rims of a robot
// peeping out round later ones: the odd rows go first by one jump, the
// rest four at a time.
[[gnu::always_inline]] inline void paintRows(const RobotTarget& out, int32_t x, int32_t top, int32_t bottom,
                                             uint8_t colour)
{
    const int32_t rows = bottom - top + 1;
    if (rows <= 0) {
        return;
    }
    const intptr_t pitch = out.pitch;
    uint8_t* p = out.pixels + top * pitch + static_cast<intptr_t>(x) * out.step;
    const int32_t odd = rows & 3;
    switch (odd) {
    case 3:
        p[2 * pitch] = colour;
        [[fallthrough]];
    case 2:
        p[pitch] = colour;
        [[fallthrough]];
    case 1:
        p[0] = colour;
        break;
    default:
        break;
    }
    p += odd * pitch;
    for (int32_t left = rows - odd; left > 0; left -= 4, p += 4 * pitch) {
        p[0] = colour;
        p[pitch] = colour;
        p[2 * pitch] = colour;
        p[3 * pitch] = colour;
    }
}

// Rows of one face still to paint, column by column of the face: at most
// one run above the column's taken interval and one below it.
struct Pieces {
    int16_t top[screenWidth];
    int16_t bottom[screenWidth];
};

void noPiece(Pieces& p, int32_t i)
{
    p.top[i] = 1;
    p.bottom[i] = 0;
}

void setPiece(Pieces& p, int32_t i, int32_t top, int32_t bottom)
{
    p.top[i] = static_cast<int16_t>(top);
    p.bottom[i] = static_cast<int16_t>(bottom);
}

// The rows of a column still to paint after taking some: at most one run
// above the column's taken interval and one below it (each empty when its
// bottom lies above its top).
struct Untaken {
    int32_t aboveTop = 1, aboveBottom = 0;
    int32_t belowTop = 1, belowBottom = 0;
};

// Takes the rows top..bottom of column x and returns those not taken before,
// to be painted; a column whose taken rows fall apart is painted here, bit by
// bit, and returns none.
Untaken takeUntaken(const RobotTarget& out, int32_t x, int32_t top, int32_t bottom, uint8_t colour)
{
    Untaken rows;
    if (!split[x]) {
        if (emptyInterval(x)) {
            rows.aboveTop = top;
            rows.aboveBottom = bottom;
            setInterval(x, top, bottom);
            return rows;
        }
        if (touches(x, top, bottom)) {
            rows.aboveTop = top;
            rows.aboveBottom = std::min<int32_t>(bottom, takenTop[x] - 1);
            rows.belowTop = std::max<int32_t>(top, takenBottom[x] + 1);
            rows.belowBottom = bottom;
            widenInterval(x, top, bottom);
            return rows;
        }
        splitColumn(x);
    }
    for (int32_t w = top / 64; w <= bottom / 64; ++w) {
        const uint64_t mask = wordMask(w, top, bottom);
        uint64_t free = mask & ~takenBits[x][w];
        while (free != 0) {
            const int32_t first = std::countr_zero(free);
            const int32_t length = std::countr_one(free >> first);
            paintRows(out, x, w * 64 + first, w * 64 + first + length - 1, colour);
            free &= length + first >= 64 ? 0 : ~uint64_t{0} << (first + length);
        }
        takenBits[x][w] |= mask;
    }
    if (touches(x, top, bottom)) {
        widenInterval(x, top, bottom);
    }
    return rows;
}

// Takes the rows of one column of a narrow face and paints what was not
// taken before, there and then. The interval's cases are takeUntaken's,
// written out for the column loop.
void takeAndPaint(const RobotTarget& out, int32_t x, ColumnRun run, uint8_t colour)
{
    const int32_t top = run.top;
    const int32_t bottom = run.bottom;
    if (top > bottom) {
        return;
    }
    const int32_t takenFrom = takenTop[x];
    const int32_t takenTo = takenBottom[x];
    // Rows that later drawables paint already: by far the most frequent
    // case in a crowd. (A split column's interval is taken as well.)
    if (takenFrom <= top && bottom <= takenTo) {
        return;
    }
    if (!split[x]) {
        if (takenFrom > takenTo) {
            paintRows(out, x, top, bottom, colour);
            setInterval(x, top, bottom);
            return;
        }
        if (top <= takenTo + 1 && bottom >= takenFrom - 1) {
            if (top < takenFrom) {
                paintRows(out, x, top, std::min(bottom, takenFrom - 1), colour);
            }
            if (bottom > takenTo) {
                paintRows(out, x, std::max(top, takenTo + 1), bottom, colour);
            }
            setInterval(x, std::min(takenFrom, top), std::max(takenTo, bottom));
            return;
        }
    }
    const Untaken rows = takeUntaken(out, x, top, bottom, colour);
    if (rows.aboveTop <= rows.aboveBottom) {
        paintRows(out, x, rows.aboveTop, rows.aboveBottom, colour);
    }
    if (rows.belowTop <= rows.belowBottom) {
        paintRows(out, x, rows.belowTop, rows.belowBottom, colour);
    }
}

#if defined(__SSE2__)
// The highest top and lowest bottom of the pieces of sixteen columns from i;
// false when none of them holds a row.
bool blockRows(const Pieces& p, int32_t i, int32_t* lo, int32_t* hi)
{
    const __m128i top0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p.top + i));
    const __m128i top1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p.top + i + 8));
    const __m128i bottom0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p.bottom + i));
    const __m128i bottom1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p.bottom + i + 8));
    const __m128i none0 = _mm_cmpgt_epi16(top0, bottom0);
    const __m128i none1 = _mm_cmpgt_epi16(top1, bottom1);
    // Columns without a piece stand for no rows: top 32767, bottom -1.
    const __m128i highest = _mm_set1_epi16(32767);
    const __m128i lowest = _mm_set1_epi16(-1);
    __m128i t = _mm_min_epi16(_mm_or_si128(_mm_and_si128(none0, highest), _mm_andnot_si128(none0, top0)),
                              _mm_or_si128(_mm_and_si128(none1, highest), _mm_andnot_si128(none1, top1)));
    __m128i b = _mm_max_epi16(_mm_or_si128(_mm_and_si128(none0, lowest), _mm_andnot_si128(none0, bottom0)),
                              _mm_or_si128(_mm_and_si128(none1, lowest), _mm_andnot_si128(none1, bottom1)));
    t = _mm_min_epi16(t, _mm_shuffle_epi32(t, 0x4e));
    b = _mm_max_epi16(b, _mm_shuffle_epi32(b, 0x4e));
    t = _mm_min_epi16(t, _mm_shuffle_epi32(t, 0xb1));
    b = _mm_max_epi16(b, _mm_shuffle_epi32(b, 0xb1));
    t = _mm_min_epi16(t, _mm_shufflelo_epi16(t, 0xb1));
    b = _mm_max_epi16(b, _mm_shufflelo_epi16(b, 0xb1));
    *lo = static_cast<int16_t>(_mm_cvtsi128_si32(t));
    *hi = static_cast<int16_t>(_mm_cvtsi128_si32(b));
    return *lo <= *hi;
}
#endif

// Paints the pieces of face columns first .. last (screen columns faceFirst
// + i). Sixteen columns at a time row by row where the frame is one byte a
// pixel: each row of the block is read, the piece's pixels replaced, and
// written back, so a big face costs a store per sixteen pixels, not per pixel.
void paintPieces(const RobotTarget& out, int32_t faceFirst, int32_t first, int32_t last, const Pieces& p,
                 const uint8_t* colours)
{
    int32_t i = first;
#if defined(__SSE2__)
    if (out.step == 1) {
        for (; i + 16 <= last + 1; i += 16) {
            int32_t lo = 0;
            int32_t hi = 0;
            if (!blockRows(p, i, &lo, &hi)) {
                continue;
            }
            const __m128i top0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p.top + i));
            const __m128i top1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p.top + i + 8));
            const __m128i bottom0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p.bottom + i));
            const __m128i bottom1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p.bottom + i + 8));
            const __m128i colour = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours + i));
            uint8_t* row = out.pixels + lo * out.pitch + faceFirst + i;
            for (int32_t y = lo; y <= hi; ++y, row += out.pitch) {
                const __m128i at = _mm_set1_epi16(static_cast<int16_t>(y));
                const __m128i outside0 =
                    _mm_or_si128(_mm_cmpgt_epi16(top0, at), _mm_cmpgt_epi16(at, bottom0));
                const __m128i outside1 =
                    _mm_or_si128(_mm_cmpgt_epi16(top1, at), _mm_cmpgt_epi16(at, bottom1));
                const __m128i keep = _mm_packs_epi16(outside0, outside1);
                const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
                const __m128i painted =
                    _mm_or_si128(_mm_and_si128(keep, old), _mm_andnot_si128(keep, colour));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(row), painted);
            }
        }
    }
#endif
    for (; i <= last; ++i) {
        if (p.top[i] <= p.bottom[i]) {
            paintRows(out, faceFirst + i, p.top[i], p.bottom[i], colours[i]);
        }
    }
}

// Whether the rows top..bottom of every column first..last are taken.
bool rowsTaken(int32_t first, int32_t last, int32_t top, int32_t bottom)
{
    int32_t x = first;
#if defined(__SSE2__)
    const __m128i tops = _mm_set1_epi16(static_cast<int16_t>(top));
    const __m128i bottoms = _mm_set1_epi16(static_cast<int16_t>(bottom));
    for (; x + 8 <= last + 1; x += 8) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(takenTop + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(takenBottom + x));
        const __m128i short0 = _mm_or_si128(_mm_cmpgt_epi16(t, tops), _mm_cmpgt_epi16(bottoms, b));
        if (_mm_movemask_epi8(short0) != 0) {
            return false;
        }
    }
#endif
    for (; x <= last; ++x) {
        if (takenTop[x] > top || takenBottom[x] < bottom) {
            return false;
        }
    }
    return true;
}

// Whether later drawables paint every pixel the robot could: all rows
// between its highest and lowest corner, with a row to spare either side
// for the rounding of the faces' edges, in every one of its columns.
bool whollyTaken(const Robot* robot)
{
    const int32_t first = std::max(robot->firstX, 0);
    const int32_t last = std::min(robot->lastX, screenWidth - 1);
    if (first > last) {
        return true;   // nothing of it is on the screen
    }
    int32_t top = robot->screenVertices[0].y;
    int32_t bottom = robot->screenVertices[8].y;
    for (int32_t i = 1; i < 8; ++i) {
        top = std::min(top, robot->screenVertices[i].y);
        bottom = std::max(bottom, robot->screenVertices[i + 8].y);
    }
    return rowsTaken(first, last, std::max(top - 1, 0), std::min(bottom + 1, screenHeight - 1));
}

// The lowest row a face's top edge can have in any of its columns, walked
// from corner row from to corner row to: the edge runs on from the exact
// start and never passes the start's side, but may stop a hair short of the
// end, a row short once truncated. Clamped as the face's rows are.
int32_t lowestTop(int32_t from, int32_t to)
{
    const int32_t row = from <= to ? from : (to > 0 ? to - 1 : to);
    return std::clamp(row, 0, screenHeight);
}

// The highest row the bottom edge can have, the same way.
int32_t highestBottom(int32_t from, int32_t to)
{
    const int32_t row = from >= to ? from : (to < 0 ? to + 1 : to);
    return std::clamp(row, -1, screenHeight - 1);
}

#if defined(__SSE2__)
// A bit pair (as _mm_movemask_epi8 gives them) for each of the columns x ..
// x + 7 whose rows top..bottom are not all taken.
int32_t untakenPairs(int32_t x, __m128i tops, __m128i bottoms)
{
    const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(takenTop + x));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(takenBottom + x));
    return _mm_movemask_epi8(_mm_or_si128(_mm_cmpgt_epi16(t, tops), _mm_cmpgt_epi16(bottoms, b)));
}
#endif

bool untaken(int32_t x, int32_t top, int32_t bottom)
{
    return takenTop[x] > top || takenBottom[x] < bottom;
}

// The first and the last of the columns first..last whose rows top..bottom
// are not all taken; false when there is none.
bool untakenColumns(int32_t first, int32_t last, int32_t top, int32_t bottom, int32_t* from, int32_t* to)
{
    int32_t x = first;
    int32_t y = last;
#if defined(__SSE2__)
    const __m128i tops = _mm_set1_epi16(static_cast<int16_t>(top));
    const __m128i bottoms = _mm_set1_epi16(static_cast<int16_t>(bottom));
    for (; x + 8 <= last + 1; x += 8) {
        const int32_t pairs = untakenPairs(x, tops, bottoms);
        if (pairs != 0) {
            x += std::countr_zero(static_cast<uint32_t>(pairs)) / 2;
            break;
        }
    }
    if (x + 8 > last + 1) {
        while (x <= last && !untaken(x, top, bottom))
            ++x;
    }
    if (x > last) {
        return false;
    }
    for (; y - 7 >= x; y -= 8) {
        const int32_t pairs = untakenPairs(y - 7, tops, bottoms);
        if (pairs != 0) {
            y = y - 7 + (31 - std::countl_zero(static_cast<uint32_t>(pairs))) / 2;
            break;
        }
    }
#else
    while (x <= last && !untaken(x, top, bottom))
        ++x;
    if (x > last) {
        return false;
    }
#endif
    while (!untaken(y, top, bottom))
        --y;
    *from = x;
    *to = y;
    return true;
}

// Of the face from corner a (further left) to b, the columns from..to
// outside of which every row it can paint is taken already: taking the
// columns outside changes nothing and paints nothing. False when that holds
// for all its columns on the screen, as it nearly always does for the faces
// a robot turns from the player, hidden by those it turns towards the player.
bool untakenFaceColumns(const Robot* robot, int32_t a, int32_t b, int32_t* from, int32_t* to)
{
    const ScreenPoint* screen = robot->screenVertices;
    const int32_t first = std::max(screen[a].x, 0);
    const int32_t last = std::min(screen[b].x, screenWidth - 1);
    const int32_t top = lowestTop(screen[a].y, screen[b].y);
    const int32_t bottom = highestBottom(screen[a + 8].y, screen[b + 8].y);
    return first <= last && top <= bottom && untakenColumns(first, last, top, bottom, from, to);
}

// Takes the rows of face column i (screen column face.first + i); the rows
// not taken before go into the pieces to paint.
void takeFaceColumn(const RobotTarget& out, const FaceColumns& face, int32_t i, Pieces& above, Pieces& below)
{
    const ColumnRun run = face.runs[i];
    if (run.top > run.bottom) {
        noPiece(above, i);
        noPiece(below, i);
        return;
    }
    const Untaken rows = takeUntaken(out, face.first + i, run.top, run.bottom, face.colours[i]);
    setPiece(above, i, rows.aboveTop, rows.aboveBottom);
    setPiece(below, i, rows.belowTop, rows.belowBottom);
}

#if defined(__SSE2__)
// Of face columns i .. i + 7, a bit for each whose rows are all taken already
// (or that has none): taking them would change nothing and paint nothing.
int32_t takenAlready(const FaceColumns& face, int32_t i)
{
    const int32_t x = face.first + i;
    // Each run is a top and a bottom of 16 bits, the top first.
    const __m128i runs0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(face.runs + i));
    const __m128i runs1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(face.runs + i + 4));
    const __m128i tops = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(runs0, 16), 16),
                                         _mm_srai_epi32(_mm_slli_epi32(runs1, 16), 16));
    const __m128i bottoms = _mm_packs_epi32(_mm_srai_epi32(runs0, 16), _mm_srai_epi32(runs1, 16));
    const __m128i takenTops = _mm_loadu_si128(reinterpret_cast<const __m128i*>(takenTop + x));
    const __m128i takenBottoms = _mm_loadu_si128(reinterpret_cast<const __m128i*>(takenBottom + x));
    static_assert(sizeof(bool) == 1);
    const __m128i splits =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(split + x)), _mm_setzero_si128());
    const __m128i none = _mm_cmpgt_epi16(tops, bottoms);
    const __m128i outside =
        _mm_or_si128(_mm_or_si128(_mm_cmpgt_epi16(takenTops, tops), _mm_cmpgt_epi16(bottoms, takenBottoms)),
                     _mm_cmpgt_epi16(splits, _mm_setzero_si128()));
    const __m128i taken = _mm_or_si128(none, _mm_andnot_si128(outside, _mm_set1_epi16(-1)));
    return _mm_movemask_epi8(_mm_packs_epi16(taken, _mm_setzero_si128())) & 0xff;
}

// Face columns i .. i + 7 get no pieces.
void noPieces8(Pieces& above, Pieces& below, int32_t i)
{
    const __m128i one = _mm_set1_epi16(1);
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(above.top + i), one);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(above.bottom + i), zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(below.top + i), one);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(below.bottom + i), zero);
}
#endif

// Takes the face's columns; returns the range of face columns that got
// pieces to paint in first .. last (first > last when none did). Columns
// whose rows are taken already are passed over eight at a time.
void takeFace(const RobotTarget& out, const FaceColumns& face, Pieces& above, Pieces& below, int32_t* first,
              int32_t* last)
{
    *first = face.count;
    *last = -1;
    int32_t i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= face.count; i += 8) {
        const int32_t taken = takenAlready(face, i);
        noPieces8(above, below, i);
        if (taken == 0xff) {
            continue;
        }
        for (int32_t k = 0; k < 8; ++k) {
            if ((taken & (1 << k)) == 0) {
                takeFaceColumn(out, face, i + k, above, below);
            }
        }
        *first = std::min(*first, i);
        *last = i + 7;
    }
#endif
    if (i < face.count) {
        *first = std::min(*first, i);
        *last = face.count - 1;
    }
    for (; i < face.count; ++i) {
        takeFaceColumn(out, face, i, above, below);
    }
}

// Faces narrower than this are taken and painted column by column as they
// are walked; wider ones are walked into a table first, then taken eight
// columns at a time and painted sixteen at a time, row by row.
constexpr int32_t wideFace = 16;

// The walk's columns from..to (within its own), stepped on to from.
void paintNarrowFace(const RobotTarget& out, FaceWalk walk, int32_t from, int32_t to)
{
    for (int32_t x = walk.first; x < from; ++x) {
        skipFaceColumn(walk);
    }
    for (int32_t x = from; x <= to; ++x) {
        uint8_t colour = 0;
        ColumnRun run;
        nextFaceColumn(walk, &colour, &run);
        takeAndPaint(out, x, run, colour);
    }
}

void paintWideFace(const RobotTarget& out, FaceWalk walk, int32_t from, int32_t to, FaceColumns& face)
{
    static Pieces above;
    static Pieces below;
    for (int32_t x = walk.first; x < from; ++x) {
        skipFaceColumn(walk);
    }
    face.first = from;
    face.count = to - from + 1;
    for (int32_t i = 0; i < face.count; ++i) {
        nextFaceColumn(walk, &face.colours[i], &face.runs[i]);
    }
    int32_t first = 0;
    int32_t last = 0;
    takeFace(out, face, above, below, &first, &last);
    if (first <= last) {
        paintPieces(out, face.first, first, last, above, face.colours);
        paintPieces(out, face.first, first, last, below, face.colours);
    }
}

// The robot's faces backwards from the last painted, each column's rows
// only where nothing later paints them.
void paintRobotBackwards(const Robot* robot, const FaceView& view, const RobotTarget& out, FaceColumns& face)
{
    FacePaint order[faceCount];
    const int32_t faces = facePaintOrder(robot, view, order);
    for (int32_t k = faces - 1; k >= 0; --k) {
        int32_t from = 0;
        int32_t to = 0;
        if (!untakenFaceColumns(robot, order[k].a, order[k].b, &from, &to)) {
            continue;
        }
        const FaceWalk walk = startFaceWalk(robot, order[k].a, order[k].b);
        if (to - from + 1 >= wideFace) {
            paintWideFace(out, walk, from, to, face);
        } else {
            paintNarrowFace(out, walk, from, to);
        }
    }
}

void takeWallRows(const Drawable* piece)
{
    const int32_t first = std::max(piece->firstX, 0);
    const int32_t last = std::min(piece->lastX, screenWidth - 1);
    for (int32_t x = first; x <= last; ++x) {
        if (wallRows[x].top < wallRows[x].bottom) {
            take(x, wallRows[x].top, wallRows[x].bottom - 1);
        }
    }
}

// Every drawable's own draw in turn: the order as it stands.
void drawEach(Drawable* first)
{
    for (Drawable* d = first; d != nullptr; d = d->drawNext) {
        d->draw();
    }
}

}   // namespace

void sizePaintSequence(int64_t drawables)
{
    delete[] sequence;
    sequence = drawables > 0 ? new Drawable*[static_cast<size_t>(drawables)] : nullptr;
    sequenceCapacity = drawables > 0 ? drawables : 0;
}

void paintByLastPainter(Drawable* first)
{
    int32_t count = 0;
    int32_t firstRobot = -1;
    for (Drawable* d = first; d != nullptr; d = d->drawNext) {
        if (count == sequenceCapacity) {
            drawEach(first);   // more than a world can hold: paint them as they come
            return;
        }
        if (firstRobot < 0 && d->kind() != 0) {
            firstRobot = count;
        }
        sequence[count++] = d;
    }
    const DrawTarget* target = currentDrawTarget();
    if (firstRobot < 0 || target == nullptr || target->pixels == nullptr) {
        drawEach(first);   // walls alone never overlap
        return;
    }

    // The walls after the first robot, as they are; what each paints is kept
    // for the walk back, as they can hide a robot.
    for (int32_t i = firstRobot + 1; i < count; ++i) {
        if (sequence[i]->kind() == 0) {
            drawWallPiece(*static_cast<WallPiece*>(sequence[i]), wallRows);
        }
    }

    for (int32_t x = 0; x < screenWidth; ++x) {
        setInterval(x, 1, 0);
        split[x] = false;
    }
    FaceView view;
    faceViewOfFrame(view);
    const RobotTarget out = {target->pixels, gameState.screenPitch, gameState.screenBytesPerPixel};
    static FaceColumns face;
    for (int32_t i = count - 1; i >= firstRobot; --i) {
        const Drawable* d = sequence[i];
        if (d->kind() == 0) {
            takeWallRows(d);
            continue;
        }
        const Robot* robot = static_cast<const Robot*>(d);
        if (whollyTaken(robot)) {
            ++lastPainterCounts.robotsSkipped;
        } else {
            ++lastPainterCounts.robotsPainted;
            lockFrame();
            paintRobotBackwards(robot, view, out, face);
            unlockFrame();
        }
    }
    // The walls before the first robot last, but for what everything after
    // them paints: in a crowd, most of their pixels.
    const LaterRows later = {takenTop, takenBottom, split, rowTaken};
    for (int32_t i = 0; i < firstRobot; ++i) {
        drawWallPieceBelow(*static_cast<WallPiece*>(sequence[i]), later);
    }
}
