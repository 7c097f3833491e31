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

#include "platform/frame.h"
#include "render/drawable.h"
#include "render/robotfaces.h"
#include "render/wallcolumns.h"
#include "records/robot.h"
#include "records/screen.h"
#include "records/state.h"

bool lastPainterPainting = true;
LastPainterCounts lastPainterCounts;

namespace {

constexpr int32_t wordsPerColumn = screenHeight / 64 + (screenHeight % 64 != 0 ? 1 : 0);

// The rows of one column that later drawables paint. Nearly every run of a
// wall or a robot crosses the horizon, so the taken rows of a column are
// nearly always one interval, held in `taken`; a column whose taken rows
// fall apart switches to a bit per row, and `taken` then stays an interval
// of rows that are certainly taken.
struct Interval {
    int16_t top;      // inclusive
    int16_t bottom;   // inclusive; empty when bottom < top
};

Interval taken[screenWidth];
bool split[screenWidth];
uint64_t takenBits[screenWidth][wordsPerColumn];

// The drawables of one frame in their order: room for every wall piece and
// every robot of the world, made with the frame pools.
Drawable** sequence = nullptr;
int64_t sequenceCapacity = 0;

// What each wall piece paints, per screen column, for the backward walk.
WallColumnRows wallRows[screenWidth];

bool touches(const Interval& a, int32_t top, int32_t bottom)
{
    return a.top <= a.bottom && top <= a.bottom + 1 && bottom >= a.top - 1;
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
        takenBits[x][w] = wordMask(w, taken[x].top, taken[x].bottom);
    }
}

// The column's rows top..bottom (inclusive) become taken.
void take(int32_t x, int32_t top, int32_t bottom)
{
    Interval& t = taken[x];
    if (!split[x]) {
        if (t.top > t.bottom) {
            t = {static_cast<int16_t>(top), static_cast<int16_t>(bottom)};
            return;
        }
        if (touches(t, top, bottom)) {
            t = {static_cast<int16_t>(std::min<int32_t>(t.top, top)), static_cast<int16_t>(std::max<int32_t>(t.bottom, bottom))};
            return;
        }
        splitColumn(x);
    }
    for (int32_t w = top / 64; w <= bottom / 64; ++w) {
        takenBits[x][w] |= wordMask(w, top, bottom);
    }
    if (touches(t, top, bottom)) {
        t = {static_cast<int16_t>(std::min<int32_t>(t.top, top)), static_cast<int16_t>(std::max<int32_t>(t.bottom, bottom))};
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

// Paints the rows top..bottom of column x that are not taken yet, and takes them.
void paintUntaken(const RobotTarget& out, int32_t x, int32_t top, int32_t bottom, uint8_t colour)
{
    Interval& t = taken[x];
    if (!split[x]) {
        if (t.top > t.bottom) {
            paintRows(out, x, top, bottom, colour);
            t = {static_cast<int16_t>(top), static_cast<int16_t>(bottom)};
            return;
        }
        if (touches(t, top, bottom)) {
            if (top < t.top) {
                paintRows(out, x, top, t.top - 1, colour);
            }
            if (bottom > t.bottom) {
                paintRows(out, x, t.bottom + 1, bottom, colour);
            }
            t = {static_cast<int16_t>(std::min<int32_t>(t.top, top)), static_cast<int16_t>(std::max<int32_t>(t.bottom, bottom))};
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
    if (touches(t, top, bottom)) {
        t = {static_cast<int16_t>(std::min<int32_t>(t.top, top)), static_cast<int16_t>(std::max<int32_t>(t.bottom, bottom))};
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
    for (int32_t x = first; x <= last; ++x) {
        if (taken[x].top > top || taken[x].bottom < bottom) {
            return false;
        }
    }
    return true;
}

// The robot's faces backwards from the last painted, each column's rows
// only where nothing later paints them.
void paintRobotBackwards(const Robot* robot, const bool away[faceCount], const RobotTarget& out, FaceColumns& face)
{
    FacePaint order[faceCount];
    const int32_t faces = facePaintOrder(robot, away, order);
    for (int32_t k = faces - 1; k >= 0; --k) {
        const int32_t count = faceColumns(robot, order[k].a, order[k].b, face);
        for (int32_t i = 0; i < count; ++i) {
            const ColumnRun run = face.runs[i];
            if (run.top <= run.bottom) {
                paintUntaken(out, face.first + i, run.top, run.bottom, face.colours[i]);
            }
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

}  // namespace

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
        taken[x] = {1, 0};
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
