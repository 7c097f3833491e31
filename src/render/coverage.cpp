// Front-to-back BSP traversal, wall projection and the list of covered screen columns.
#include "render/coverage.h"

#include <cmath>
#include <cstdlib>

#include "platform/exit.h"
#include "records/angles.h"
#include "records/bspnode.h"
#include "records/screen.h"
#include "records/state.h"
#include "render/clamped.h"
#include "render/wallpiece.h"

CoverageSpan* coverageHead = nullptr;
int32_t screenFull = 0;
InterpolationEnds interpolationEnds;

namespace {

constexpr double nearPlane = 6.0;
constexpr double wallFoot = -30.0;   // the wall's foot, below the eye
constexpr double wallTop = 5.0;      // the wall's top, above the eye

// One end of a wall in view space.
struct ViewEnd {
    double x = 0;   // lateral
    double z = 0;   // depth
    double u = 0;   // texture column
};

// What a wall piece records at one of its columns.
struct ColumnValues {
    int32_t bottom = 0;
    int32_t top = 0;
    double u = 0;
    double z = 0;
};

// The projected wall: both ends on the screen and the row slopes between them.
struct ProjectedWall {
    int32_t xs1 = 0, xs2 = 0;
    ColumnValues end1, end2;
    double sBottom = 0, sTop = 0;
};

CoverageSpan* takeSpan()
{
    CoverageSpan* span = gameState.coverageSpanCursor;
    if (span == nullptr) {
        endProgram(exitCoverageSpanPool);   // more spans than the pool holds: nothing is printed
    }
    gameState.coverageSpanCursor = span->poolNext;
    return span;
}

// Columns stay inside the sentinels, so the cut always ends on a span.
int32_t projectColumn(double lateral, double depth)
{
    const double offset = lateral * focalLength() / depth;
    return truncClamped(offset, -projectionLimit - centreColumn, projectionLimit - centreColumn) +
           centreColumn;
}

int32_t projectRow(double height, double depth)
{
    return horizonRow - truncClamped(height * focalLength() / depth, -projectionLimit, projectionLimit);
}

ViewEnd toView(double qx, double qy, double u)
{
    ViewEnd end;
    end.x = (qx - player.x) * player.r00 + (qy - player.y) * player.r01;
    end.z = (qx - player.x) * player.r10 + (qy - player.y) * player.r11;
    end.u = u;
    return end;
}

// Moves end 2 onto the near plane; end 1 is in front of it.
void clipEnd2(const ViewEnd& e1, ViewEnd& e2)
{
    const double oldX = e2.x;
    e2.x = e2.x - (e2.x - e1.x) * (nearPlane - e2.z) / (e1.z - e2.z);
    if (oldX != e1.x) {
        e2.u = e1.u + (e2.u - e1.u) * (e2.x - e1.x) / (oldX - e1.x);
    } else {
        e2.u = e1.u + (e2.u - e1.u) * (nearPlane - e1.z) / (e2.z - e1.z);
    }
    e2.z = nearPlane;
}

// Moves end 1 onto the near plane; end 2 is in front of it.
void clipEnd1(ViewEnd& e1, const ViewEnd& e2)
{
    const double oldX = e1.x;
    e1.x = e1.x + (e2.x - e1.x) * (nearPlane - e1.z) / (e2.z - e1.z);
    if (e2.x != oldX) {
        e1.u = e1.u + (e2.u - e1.u) * (e1.x - oldX) / (e2.x - oldX);
    } else {
        e1.u = e1.u + (e2.u - e1.u) * (nearPlane - e1.z) / (e2.z - e1.z);
    }
    e1.z = nearPlane;
}

ColumnValues projectEnd(const ViewEnd& end, int32_t* column)
{
    *column = projectColumn(end.x, end.z);
    ColumnValues values;
    values.bottom = projectRow(wallFoot, end.z);
    values.top = projectRow(wallTop, end.z);
    values.u = end.u;
    values.z = end.z;
    return values;
}

ProjectedWall projectWall(const ViewEnd& e1, const ViewEnd& e2)
{
    ProjectedWall wall;
    wall.end1 = projectEnd(e1, &wall.xs1);
    wall.end2 = projectEnd(e2, &wall.xs2);
    if (wall.xs1 != wall.xs2) {
        const double width = static_cast<double>(wall.xs2 - wall.xs1);
        wall.sBottom = static_cast<double>(wall.end2.bottom - wall.end1.bottom) / width;
        wall.sTop = static_cast<double>(wall.end2.top - wall.end1.top) / width;
    }
    return wall;
}

// Bottom, top, u and depth of the wall at one of its columns.
ColumnValues valuesAt(const ProjectedWall& wall, int32_t x)
{
    const double along = static_cast<double>(x - wall.xs1);
    ColumnValues values;
    values.bottom = wall.end1.bottom + static_cast<int32_t>(wall.sBottom * along);
    values.top = wall.end1.top + static_cast<int32_t>(wall.sTop * along);
    const TextureDepth at = interpolateAt(static_cast<double>(x));
    values.u = at.u;
    values.z = at.z;
    return values;
}

void emitPiece(BspNode* node, int32_t a, const ColumnValues& start, int32_t e, const ColumnValues& end)
{
    WallPiece* piece = makeWallPiece(a, e, start.bottom, start.top, end.bottom, end.top, node, start.u, end.u,
                                     start.z, end.z);
    rangeTreeRoot = insertByRange(rangeTreeRoot, piece);
}

// Cuts the projected wall against the coverage list: one piece per free run
// it crosses, and the columns it crosses join one span.
void cutAgainstCoverage(BspNode* node, const ProjectedWall& wall)
{
    const int32_t xs1 = wall.xs1;
    const int32_t xs2 = wall.xs2;

    CoverageSpan* s = coverageHead;
    while (s->last < xs1 - 1) {
        s = s->next;
    }

    CoverageSpan* m = nullptr;   // the span that grows over the wall's columns
    CoverageSpan* t = nullptr;   // the next span to look at
    int32_t a = 0;               // first column of the current free run
    ColumnValues start;
    if (s->first <= xs1) {
        if (xs2 <= s->last) {
            return;   // wholly covered
        }
        m = s;
        a = s->last + 1;
        start = valuesAt(wall, a);
        t = s->next;
    } else {
        m = takeSpan();
        m->first = xs1;
        m->prev = s->prev;
        m->next = nullptr;
        s->prev->next = m;
        a = xs1;
        start = wall.end1;
        t = s;
    }

    for (;;) {
        if (xs2 + 1 < t->first) {
            emitPiece(node, a, start, xs2, wall.end2);
            m->last = xs2;
            m->next = t;
            t->prev = m;
            return;
        }
        if (xs2 <= t->last) {
            const int32_t e = xs2 + 1 == t->first ? xs2 : t->first - 1;
            const ColumnValues end = valuesAt(wall, e);
            t->first = m->first;
            t->prev = m->prev;
            if (m->prev != nullptr) {
                m->prev->next = t;
            } else {
                coverageHead = t;
            }
            emitPiece(node, a, start, e, end);
            if (coverageHead->next == nullptr) {
                screenFull = 1;
            }
            return;
        }
        const int32_t e = t->first - 1;
        emitPiece(node, a, start, e, valuesAt(wall, e));
        a = t->last + 1;
        start = valuesAt(wall, a);
        t = t->next;
    }
}

}   // namespace

double focalLength()
{
    static const double focal = screenWidth / (2.0 * std::tan(quarterPi));
    return focal;
}

TextureDepth interpolateAt(double x)
{
    const InterpolationEnds& ends = interpolationEnds;
    double t = 1.0;
    if (ends.xs2 != ends.xs1) {
        t = (x - ends.xs1) / static_cast<double>(ends.xs2 - ends.xs1);
    }
    TextureDepth result;
    result.z = 1.0 / (1.0 / ends.z1 + (1.0 / ends.z2 - 1.0 / ends.z1) * t);
    result.u = (ends.u1 / ends.z1 + (ends.u2 / ends.z2 - ends.u1 / ends.z1) * t) * result.z;
    return result;
}

void resetCoverage()
{
    gameState.coverageSpanCursor = gameState.coverageSpanChain;
    CoverageSpan* left = takeSpan();
    CoverageSpan* right = takeSpan();
    left->first = -projectionLimit;
    left->last = -1;
    left->prev = nullptr;
    left->next = right;
    right->first = screenWidth;
    right->last = projectionLimit;
    right->prev = left;
    right->next = nullptr;
    coverageHead = left;
    screenFull = 0;
}

void traverseBsp(BspNode* node)
{
    const int32_t h = player.heading;
    while (node != nullptr && screenFull == 0) {
        const double side = player.x * node->nx + player.y * node->ny - node->lineOffset;
        if (side > 0) {
            if (node->front != nullptr) {
                traverseBsp(node->front);
            }
            if (screenFull != 0) {
                return;
            }
            const double leftDot = angleTables.leftEdgeX[h] * node->nx + angleTables.leftEdgeY[h] * node->ny;
            const double rightDot =
                angleTables.rightEdgeX[h] * node->nx + angleTables.rightEdgeY[h] * node->ny;
            if (leftDot < 0 || rightDot < 0) {
                addWallSegment(node);
            }
            node = node->back;
        } else {
            if (node->back != nullptr) {
                traverseBsp(node->back);
            }
            if (screenFull != 0) {
                return;
            }
            node = node->front;
        }
    }
}

void addWallSegment(BspNode* node)
{
    ViewEnd e1 = toView(node->x1, node->y1, node->u1);
    ViewEnd e2 = toView(node->x2, node->y2, node->u2);

    const bool behind1 = e1.z < nearPlane;
    const bool behind2 = e2.z < nearPlane;
    if (behind1 && behind2) {
        return;
    }
    if (behind2) {
        clipEnd2(e1, e2);
    } else if (behind1) {
        clipEnd1(e1, e2);
    }
    // A level whose numbers overflow gives ends that are not numbers: such a
    // wall cannot be placed on the screen and is left out.
    if (!std::isfinite(e1.x) || !std::isfinite(e1.z) || !std::isfinite(e2.x) || !std::isfinite(e2.z)) {
        return;
    }

    if (e2.x / e2.z < e1.x / e1.z) {
        const ViewEnd swap = e1;
        e1 = e2;
        e2 = swap;
    }

    const ProjectedWall wall = projectWall(e1, e2);
    interpolationEnds.xs1 = wall.xs1;
    interpolationEnds.z1 = wall.end1.z;
    interpolationEnds.u1 = wall.end1.u;
    interpolationEnds.xs2 = wall.xs2;
    interpolationEnds.z2 = wall.end2.z;
    interpolationEnds.u2 = wall.end2.u;

    cutAgainstCoverage(node, wall);
}
