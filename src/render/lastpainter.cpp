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

// Where a robot's pixels go: the frame and the robots' own pitch and step.
struct RobotTarget {
    uint8_t* pixels;
    intptr_t pitch;
    intptr_t step;
};

void paintRows(const RobotTarget& out, int32_t x, int32_t top, int32_t bottom, uint8_t colour)
{
    uint8_t* p = out.pixels + top * out.pitch + static_cast<intptr_t>(x) * out.step;
    for (int32_t y = top; y <= bottom; ++y, p += out.pitch) {
        *p = colour;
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

// Takes the rows top..bottom of column x. Those not taken before are left
// in above and below (entry i) to be painted; a column whose taken rows fall
// apart is painted here, bit by bit.
void takeUntaken(const RobotTarget& out, int32_t x, int32_t top, int32_t bottom, uint8_t colour,
                 Pieces& above, Pieces& below, int32_t i)
{
    noPiece(above, i);
    noPiece(below, i);
    if (!split[x]) {
        if (emptyInterval(x)) {
            setPiece(above, i, top, bottom);
            setInterval(x, top, bottom);
            return;
        }
        if (touches(x, top, bottom)) {
            setPiece(above, i, top, std::min<int32_t>(bottom, takenTop[x] - 1));
            setPiece(below, i, std::max<int32_t>(top, takenBottom[x] + 1), bottom);
            widenInterval(x, top, bottom);
            return;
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
}

// Paints the pieces of face columns 0..count - 1 (screen columns first..).
// Sixteen columns at a time row by row where the frame is one byte a pixel:
// each row of the block is read, the piece's pixels replaced, and written
// back, so a big face costs a store per sixteen pixels, not per pixel.
void paintPieces(const RobotTarget& out, int32_t first, int32_t count, const Pieces& p,
                 const uint8_t* colours)
{
    int32_t i = 0;
#if defined(__SSE2__)
    if (out.step == 1) {
        for (; i + 16 <= count; i += 16) {
            int32_t lo = screenHeight;
            int32_t hi = -1;
            for (int32_t k = i; k < i + 16; ++k) {
                if (p.top[k] <= p.bottom[k]) {
                    lo = std::min<int32_t>(lo, p.top[k]);
                    hi = std::max<int32_t>(hi, p.bottom[k]);
                }
            }
            const __m128i top0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p.top + i));
            const __m128i top1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p.top + i + 8));
            const __m128i bottom0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p.bottom + i));
            const __m128i bottom1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p.bottom + i + 8));
            const __m128i colour = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours + i));
            uint8_t* row = out.pixels + lo * out.pitch + first + i;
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
    for (; i < count; ++i) {
        if (p.top[i] <= p.bottom[i]) {
            paintRows(out, first + i, p.top[i], p.bottom[i], colours[i]);
        }
    }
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
    top = std::max(top - 1, 0);
    bottom = std::min(bottom + 1, screenHeight - 1);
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

// The robot's faces backwards from the last painted, each column's rows
// only where nothing later paints them.
void paintRobotBackwards(const Robot* robot, const bool away[faceCount], const RobotTarget& out,
                         FaceColumns& face)
{
    static Pieces above;
    static Pieces below;
    FacePaint order[faceCount];
    const int32_t faces = facePaintOrder(robot, away, order);
    for (int32_t k = faces - 1; k >= 0; --k) {
        const int32_t count = faceColumns(robot, order[k].a, order[k].b, face);
        for (int32_t i = 0; i < count; ++i) {
            const ColumnRun run = face.runs[i];
            if (run.top <= run.bottom) {
                takeUntaken(out, face.first + i, run.top, run.bottom, face.colours[i], above, below, i);
            } else {
                noPiece(above, i);
                noPiece(below, i);
            }
        }
        paintPieces(out, face.first, count, above, face.colours);
        paintPieces(out, face.first, count, below, face.colours);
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

    // The walls, as they are; what each paints is kept for the walk back.
    // Only the pieces after the first robot can hide a robot.
    for (int32_t i = 0; i < count; ++i) {
        if (sequence[i]->kind() == 0) {
            drawWallPiece(*static_cast<WallPiece*>(sequence[i]), i > firstRobot ? wallRows : nullptr);
        }
    }

    for (int32_t x = 0; x < screenWidth; ++x) {
        setInterval(x, 1, 0);
        split[x] = false;
    }
    bool away[faceCount];
    facesAwayFromView(away);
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
            paintRobotBackwards(robot, away, out, face);
            unlockFrame();
        }
    }
}
