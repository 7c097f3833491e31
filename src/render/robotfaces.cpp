// Robots on screen: the projection of their corners and the shaded faces in painter's order.
#include "render/robotfaces.h"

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
#include "render/clamped.h"
#include "render/coverage.h"

namespace {

// The outward normal of face i points to the player's side of its plane.
bool facesTowards(const Robot* robot, int32_t i)
{
    const double nx = faceNormalX[i];
    const double ny = faceNormalY[i];
    const Point2& corner = robot->worldVertices[i];
    return (player.x * nx + player.y * ny) - (corner.x * nx + corner.y * ny) > 0;
}

// The outward normal lies within 45 degrees of the view direction: the face
// is never painted.
bool facesAway(int32_t i)
{
    const int32_t h = player.heading;
    const double nx = faceNormalX[i];
    const double ny = faceNormalY[i];
    const double leftDot = nx * angleTables.leftEdgeX[h] + ny * angleTables.leftEdgeY[h];
    const double rightDot = nx * angleTables.rightEdgeX[h] + ny * angleTables.rightEdgeY[h];
    return leftDot >= 0 && rightDot >= 0;
}

void paintFace(Robot* robot, int32_t i)
{
    const int32_t j = (i + 1) % faceCount;
    if (robot->screenVertices[i].x <= robot->screenVertices[j].x) {
        fillFaceColumns(robot, i, j);
    } else {
        fillFaceColumns(robot, j, i);
    }
}

// Two stores of N bytes, the second ending at width: they overlap for
// widths below 2N and write the same bytes where they do.
template <typename Word>
void paintRows(uint8_t* row, intptr_t pitch, int32_t rows, const uint8_t* colours, int32_t width)
{
    Word head;
    Word tail;
    std::memcpy(&head, colours, sizeof head);
    std::memcpy(&tail, colours + width - static_cast<int32_t>(sizeof tail), sizeof tail);
    for (int32_t y = 0; y < rows; ++y, row += pitch) {
        std::memcpy(row, &head, sizeof head);
        std::memcpy(row + width - static_cast<int32_t>(sizeof tail), &tail, sizeof tail);
    }
}

// Rows of the same colours, one per column: the narrow rectangles of
// distant robots take one or two stores a row.
void paintRectangle(uint8_t* row, intptr_t pitch, intptr_t step, int32_t rows, const uint8_t* colours,
                    int32_t width)
{
    if (step != 1) {
        for (int32_t y = 0; y < rows; ++y, row += pitch)
            for (int32_t c = 0; c < width; ++c)
                row[c * step] = colours[c];
    } else if (width == 1) {
        const uint8_t colour = colours[0];
        int32_t y = 0;
        for (; y + 4 <= rows; y += 4, row += 4 * pitch) {
            row[0] = colour;
            row[pitch] = colour;
            row[2 * pitch] = colour;
            row[3 * pitch] = colour;
        }
        for (; y < rows; ++y, row += pitch)
            *row = colour;
    } else if (width < 4) {
        paintRows<uint16_t>(row, pitch, rows, colours, width);
    } else if (width < 8) {
        paintRows<uint32_t>(row, pitch, rows, colours, width);
    } else if (width <= 16) {
        paintRows<uint64_t>(row, pitch, rows, colours, width);
    } else {
        for (int32_t y = 0; y < rows; ++y, row += pitch)
            std::memcpy(row, colours, static_cast<size_t>(width));
    }
}

// Paints the face's columns first .. first + count - 1. Neighbouring columns
// whose runs cover the same rows form a rectangle, painted row by row; every
// pixel gets the colour of its own column, as a column-by-column walk gives.
void paintRuns(uint8_t* pixels, int32_t first, const ColumnRun* runs, const uint8_t* colours, int32_t count)
{
    const intptr_t pitch = gameState.screenPitch;
    const intptr_t step = gameState.screenBytesPerPixel;
    lockFrame();
    int32_t i = 0;
    while (i < count) {
        int32_t end = i + 1;
        while (end < count && runs[end].top == runs[i].top && runs[end].bottom == runs[i].bottom)
            ++end;
        if (runs[i].top > runs[i].bottom) {
            i = end;
            continue;
        }
        uint8_t* row = pixels + runs[i].top * pitch + static_cast<intptr_t>(first + i) * step;
        paintRectangle(row, pitch, step, runs[i].bottom - runs[i].top + 1, colours + i, end - i);
        i = end;
    }
    unlockFrame();
}

}   // namespace

void Robot::draw()
{
    drawRobotFaces(this, 0);
}

namespace {

// The upper and lower corner of each of the eight corners stand on the same
// plan position (the model never turns): each corner's view transform and
// column then serve both.
bool ringsStackedOnThePlan(const Robot* robot)
{
#if defined(__SSE2__)
    // Both rings' corners as pairs of doubles: equal pair by pair, as ==
    // compares them (a not-a-number is equal to nothing).
    const double* upper = &robot->worldVertices[0].x;
    const double* lower = &robot->worldVertices[8].x;
    __m128d same = _mm_cmpeq_pd(_mm_loadu_pd(upper), _mm_loadu_pd(lower));
    for (int32_t i = 1; i < 8; ++i) {
        same = _mm_and_pd(same, _mm_cmpeq_pd(_mm_loadu_pd(upper + 2 * i), _mm_loadu_pd(lower + 2 * i)));
    }
    return _mm_movemask_pd(same) == 3;
#else
    for (int32_t i = 0; i < 8; ++i) {
        const Point2& upper = robot->worldVertices[i];
        const Point2& lower = robot->worldVertices[i + 8];
        if (!(upper.x == lower.x && upper.y == lower.y)) {
            return false;
        }
    }
    return true;
#endif
}

#if defined(__SSE2__)
#define SKELETON_PAIRED_PROJECTION 1

// The corner records are stored two lanes at a time.
static_assert(sizeof(ScreenPoint) == 2 * sizeof(int32_t) && sizeof(Point2) == 2 * sizeof(double));

// truncClamped on two lanes: each lane takes high, its value or low (low
// for not-a-number), then truncates toward zero.
__m128i truncClamped2(__m128d value, __m128d low, __m128d high)
{
    const __m128d above = _mm_cmpgt_pd(value, high);
    const __m128d inside = _mm_cmpge_pd(value, low);
    const __m128d kept = _mm_or_pd(_mm_and_pd(inside, value), _mm_andnot_pd(inside, low));
    return _mm_cvttpd_epi32(_mm_or_pd(_mm_and_pd(above, high), _mm_andnot_pd(above, kept)));
}

// The sixteen corners' view transforms and columns two at a time, stacked
// rings sharing them: every lane adds, multiplies and divides exactly as
// columnsOneByOne does.
void columnsStacked(Robot* robot, double focal)
{
    const __m128d px = _mm_set1_pd(player.x);
    const __m128d py = _mm_set1_pd(player.y);
    const __m128d r00 = _mm_set1_pd(player.r00);
    const __m128d r01 = _mm_set1_pd(player.r01);
    const __m128d r10 = _mm_set1_pd(player.r10);
    const __m128d r11 = _mm_set1_pd(player.r11);
    const __m128d f = _mm_set1_pd(focal);
    const __m128d low = _mm_set1_pd(-projectionLimit);
    const __m128d high = _mm_set1_pd(projectionLimit);
    const __m128i columnCentre = _mm_set1_epi32(centreColumn);
    for (int32_t k = 0; k < 8; k += 2) {
        const Point2* world = robot->worldVertices + k;
        const __m128d dx = _mm_sub_pd(_mm_set_pd(world[1].x, world[0].x), px);
        const __m128d dy = _mm_sub_pd(_mm_set_pd(world[1].y, world[0].y), py);
        const __m128d lateral = _mm_add_pd(_mm_mul_pd(dx, r00), _mm_mul_pd(dy, r01));
        const __m128d depth = _mm_add_pd(_mm_mul_pd(dx, r10), _mm_mul_pd(dy, r11));
        // Far off to the side a corner may project beyond any column; it is
        // held where the screen-range comparisons still work.
        const __m128i column =
            _mm_add_epi32(truncClamped2(_mm_div_pd(_mm_mul_pd(f, lateral), depth), low, high), columnCentre);
        ScreenPoint* screen = robot->screenVertices;
        screen[k].x = _mm_cvtsi128_si32(column);
        screen[k + 1].x = _mm_cvtsi128_si32(_mm_shuffle_epi32(column, 1));
        screen[k + 8].x = screen[k].x;
        screen[k + 9].x = screen[k + 1].x;
        Point2* view = robot->viewVertices + k;
        _mm_storeu_pd(&view[0].x, _mm_unpacklo_pd(lateral, depth));
        _mm_storeu_pd(&view[1].x, _mm_unpackhi_pd(lateral, depth));
        _mm_storeu_pd(&view[8].x, _mm_unpacklo_pd(lateral, depth));
        _mm_storeu_pd(&view[9].x, _mm_unpackhi_pd(lateral, depth));
    }
}

// The rows of the sixteen corners two at a time, from the depths the
// columns left in viewVertices: the same divisions as rowsOneByOne.
void rowsStacked(Robot* robot, double focal)
{
    const __m128d f = _mm_set1_pd(focal);
    const __m128d low = _mm_set1_pd(-projectionLimit);
    const __m128d high = _mm_set1_pd(projectionLimit);
    const __m128i rowCentre = _mm_set1_epi32(horizonRow);
    for (int32_t k = 0; k < 8; k += 2) {
        const Point2* view = robot->viewVertices + k;
        const Point3* model = robot->modelVertices + k;
        const __m128d depth = _mm_set_pd(view[1].y, view[0].y);
        const __m128d upperZ = _mm_set_pd(model[1].z, model[0].z);
        const __m128d lowerZ = _mm_set_pd(model[9].z, model[8].z);
        const __m128i upperRow =
            _mm_add_epi32(truncClamped2(_mm_div_pd(_mm_mul_pd(upperZ, f), depth), low, high), rowCentre);
        const __m128i lowerRow =
            _mm_add_epi32(truncClamped2(_mm_div_pd(_mm_mul_pd(lowerZ, f), depth), low, high), rowCentre);
        ScreenPoint* screen = robot->screenVertices;
        screen[k].y = _mm_cvtsi128_si32(upperRow);
        screen[k + 1].y = _mm_cvtsi128_si32(_mm_shuffle_epi32(upperRow, 1));
        screen[k + 8].y = _mm_cvtsi128_si32(lowerRow);
        screen[k + 9].y = _mm_cvtsi128_si32(_mm_shuffle_epi32(lowerRow, 1));
    }
}
#endif

void columnsOneByOne(Robot* robot, int32_t count, double focal)
{
    for (int32_t i = 0; i < count; ++i) {
        const Point2& world = robot->worldVertices[i];
        const double dx = world.x - player.x;
        const double dy = world.y - player.y;
        const double lateral = dx * player.r00 + dy * player.r01;
        const double depth = dx * player.r10 + dy * player.r11;
        robot->viewVertices[i].x = lateral;
        robot->viewVertices[i].y = depth;
        // Far off to the side a corner may project beyond any column; it is
        // held where the screen-range comparisons still work.
        robot->screenVertices[i].x =
            truncClamped(focal * lateral / depth, -projectionLimit, projectionLimit) + centreColumn;
    }
}

void rowsOneByOne(Robot* robot, int32_t count, double focal)
{
    for (int32_t i = 0; i < count; ++i) {
        const double z = robot->modelVertices[i].z;
        const double depth = robot->viewVertices[i].y;
        robot->screenVertices[i].y =
            truncClamped(z * focal / depth, -projectionLimit, projectionLimit) + horizonRow;
    }
}

#if !defined(SKELETON_PAIRED_PROJECTION)
// Without SSE2 the corners go one by one (projectsStacked says so).
void columnsStacked(Robot* robot, double focal)
{
    columnsOneByOne(robot, robotCorners, focal);
}

void rowsStacked(Robot* robot, double focal)
{
    rowsOneByOne(robot, robotCorners, focal);
}
#endif

}   // namespace

bool projectRobotOneByOne = false;

namespace {

// Whether the corners go two at a time, the stacked rings sharing their
// view transforms and columns.
bool projectsStacked(const Robot* robot, int32_t count)
{
#if defined(SKELETON_PAIRED_PROJECTION)
    return count == robotCorners && !projectRobotOneByOne && ringsStackedOnThePlan(robot);
#else
    (void)robot;
    (void)count;
    return false;
#endif
}

int32_t cornerCount(const Robot* robot)
{
    return robot->vertexCount < robotCorners ? robot->vertexCount : robotCorners;
}

}   // namespace

// A corner whose lateral lies beyond 1.01 times its depth projects more
// than 323 columns from the centre, far outside the screen, whatever the
// rounding of the division.
constexpr double beyondScreen = 1.01;

namespace {

// Which side of the screen corner i certainly projects to: -1 left, +1
// right, 0 not certain.
int32_t certainSide(const Robot* robot, int32_t i)
{
    const Point2& world = robot->worldVertices[i];
    const double dx = world.x - player.x;
    const double dy = world.y - player.y;
    const double lateral = dx * player.r00 + dy * player.r01;
    const double depth = dx * player.r10 + dy * player.r11;
    if (!(depth > 0)) {
        return 0;
    }
    return lateral < -beyondScreen * depth ? -1 : lateral > beyondScreen * depth ? 1 : 0;
}

#if defined(__SSE2__)
// certainSide of corners k and k + 1 at once: bits 0 and 1 for those
// certainly left, bits 2 and 3 for those certainly right.
int32_t certainSides2(const Robot* robot, int32_t k)
{
    const Point2* world = robot->worldVertices + k;
    const __m128d dx = _mm_sub_pd(_mm_set_pd(world[1].x, world[0].x), _mm_set1_pd(player.x));
    const __m128d dy = _mm_sub_pd(_mm_set_pd(world[1].y, world[0].y), _mm_set1_pd(player.y));
    const __m128d lateral =
        _mm_add_pd(_mm_mul_pd(dx, _mm_set1_pd(player.r00)), _mm_mul_pd(dy, _mm_set1_pd(player.r01)));
    const __m128d depth =
        _mm_add_pd(_mm_mul_pd(dx, _mm_set1_pd(player.r10)), _mm_mul_pd(dy, _mm_set1_pd(player.r11)));
    const __m128d ahead = _mm_cmpgt_pd(depth, _mm_setzero_pd());
    const __m128d left =
        _mm_and_pd(ahead, _mm_cmplt_pd(lateral, _mm_mul_pd(_mm_set1_pd(-beyondScreen), depth)));
    const __m128d right =
        _mm_and_pd(ahead, _mm_cmpgt_pd(lateral, _mm_mul_pd(_mm_set1_pd(beyondScreen), depth)));
    return _mm_movemask_pd(left) | _mm_movemask_pd(right) << 2;
}

// The eight corners of the upper ring all certainly on one side.
bool upperRingOffScreen(const Robot* robot)
{
    int32_t left = 3;
    int32_t right = 3;
    for (int32_t k = 0; k < 8 && (left | right) == 3; k += 2) {
        const int32_t sides = certainSides2(robot, k);
        left &= sides & 3;
        right &= sides >> 2;
        if (left != 3 && right != 3) {
            return false;
        }
    }
    return left == 3 || right == 3;
}
#endif

}   // namespace

bool robotCertainlyOffScreen(const Robot* robot)
{
    const int32_t count = robot->vertexCount < robotCorners ? robot->vertexCount : robotCorners;
    if (count <= 0) {
        return false;
    }
    // A centre inside the view cone: the corners are not worth looking at,
    // as nearly always some of them are on the screen. (Not certain is
    // always a safe answer.)
    const double dx = robot->x - player.x;
    const double dy = robot->y - player.y;
    const double lateral = dx * player.r00 + dy * player.r01;
    const double depth = dx * player.r10 + dy * player.r11;
    if (lateral <= depth && -lateral <= depth) {
        return false;
    }
#if defined(__SSE2__)
    // The upper ring first; the lower one is the same when it stands on it.
    if (count == robotCorners) {
        if (!upperRingOffScreen(robot)) {
            return false;
        }
        if (ringsStackedOnThePlan(robot)) {
            return true;
        }
    }
#endif
    const int32_t side = certainSide(robot, 0);
    if (side == 0) {
        return false;
    }
    // The upper ring first; the lower one only when it stands elsewhere.
    const int32_t upper = count < 8 ? count : 8;
    for (int32_t i = 1; i < upper; ++i) {
        if (certainSide(robot, i) != side) {
            return false;
        }
    }
    if (count == robotCorners && ringsStackedOnThePlan(robot)) {
        return true;
    }
    for (int32_t i = upper; i < count; ++i) {
        if (certainSide(robot, i) != side) {
            return false;
        }
    }
    return true;
}

void projectRobotColumns(Robot* robot)
{
    const double focal = focalLength();
    const int32_t count = cornerCount(robot);
    robot->projectedStacked = projectsStacked(robot, count);
    if (robot->projectedStacked) {
        columnsStacked(robot, focal);
    } else {
        columnsOneByOne(robot, count, focal);
    }

    // The smallest and largest column; a column that is not smaller than the
    // first is compared with the last, as nothing smaller can be larger.
    // Stacked rings share their columns: the upper ring has them all.
    const int32_t distinct = robot->projectedStacked ? 8 : count;
    int32_t first = robot->screenVertices[0].x;
    int32_t last = first;
    for (int32_t i = 1; i < distinct; ++i) {
        const int32_t column = robot->screenVertices[i].x;
        first = std::min(first, column);
        last = std::max(last, column);
    }
    robot->firstX = first;
    robot->lastX = last;
}

void projectRobotRows(Robot* robot)
{
    const double focal = focalLength();
    const int32_t count = cornerCount(robot);
    if (robot->projectedStacked) {
        rowsStacked(robot, focal);
    } else {
        rowsOneByOne(robot, count, focal);
    }
}

void projectRobot(Robot* robot)
{
    projectRobotColumns(robot);
    projectRobotRows(robot);
}

void drawRobotFaces(Robot* robot, int32_t k)
{
    if (k >= faceCount) {
        return;
    }
    for (int32_t i = k; i < faceCount; ++i) {
        if (facesTowards(robot, i)) {
            // The faces after it are painted first, so this one covers them.
            drawRobotFaces(robot, i + 1);
            if (!facesAway(i)) {
                paintFace(robot, i);
            }
            return;
        }
        if (!facesAway(i)) {
            paintFace(robot, i);
        }
    }
}

FaceWalk startFaceWalk(const Robot* robot, int32_t a, int32_t b)
{
    const ScreenPoint* screen = robot->screenVertices;
    int32_t xL = screen[a].x;
    int32_t xR = screen[b].x;
    const double width = static_cast<double>(xR) - static_cast<double>(xL);

    FaceWalk walk;
    // -2^30 .. 2^30, in one unsigned comparison.
    // 1 or 0, so that the four tests combine without branches.
    const auto inRange = [](int32_t row) {
        return static_cast<uint32_t>(static_cast<uint32_t>(row) + (1u << 30) <= (1u << 31));
    };
    walk.rowsInRange = (inRange(screen[a].y) & inRange(screen[b].y) & inRange(screen[a + 8].y) &
                        inRange(screen[b + 8].y)) != 0;
    walk.shade = cornerShade[a];
    walk.top = screen[a].y;
    walk.bottom = screen[a + 8].y;
    if (width != 0) {   // a single column never steps
        walk.shadeStep = (cornerShade[b] - cornerShade[a]) / width;
        walk.topStep = (static_cast<double>(screen[b].y) - static_cast<double>(screen[a].y)) / width;
        walk.bottomStep =
            (static_cast<double>(screen[b + 8].y) - static_cast<double>(screen[a + 8].y)) / width;
    }

    if (xR >= screenWidth) {
        xR = screenWidth - 1;
    }
    if (xL < 0) {
        walk.shade = walk.shade - xL * walk.shadeStep;
        walk.top = walk.top - xL * walk.topStep;
        walk.bottom = walk.bottom - xL * walk.bottomStep;
        xL = 0;
    }
    walk.first = xL;
    walk.count = xL > xR ? 0 : xR - xL + 1;   // none when nothing of the face is on the screen
    return walk;
}

int32_t faceColumns(const Robot* robot, int32_t a, int32_t b, FaceColumns& face)
{
    // Each column's colour and rows with the running values stepped column
    // by column.
    FaceWalk walk = startFaceWalk(robot, a, b);
    face.first = walk.first;
    for (int32_t i = 0; i < walk.count; ++i) {
        nextFaceColumn(walk, &face.colours[i], &face.runs[i]);
    }
    face.count = walk.count;
    return walk.count;
}

void fillFaceColumns(Robot* robot, int32_t a, int32_t b)
{
    const DrawTarget* target = currentDrawTarget();
    if (target == nullptr || target->pixels == nullptr) {
        return;
    }
    FaceColumns face;
    if (faceColumns(robot, a, b, face) > 0) {
        paintRuns(target->pixels, face.first, face.runs, face.colours, face.count);
    }
}

int32_t facePaintOrder(const Robot* robot, const FaceView& view, FacePaint order[faceCount])
{
    // The faces turned from the player in ascending order, then those turned
    // towards it in descending order, as drawRobotFaces's recursion paints
    // them; a bit per face.
    uint32_t towards = 0;
#if defined(__SSE2__)
    // Two faces at a time, each lane as the towards test forms it.
    for (int32_t i = 0; i < faceCount; i += 2) {
        const Point2* corner = robot->worldVertices + i;
        const __m128d along =
            _mm_add_pd(_mm_mul_pd(_mm_set_pd(corner[1].x, corner[0].x), _mm_loadu_pd(faceNormalX + i)),
                       _mm_mul_pd(_mm_set_pd(corner[1].y, corner[0].y), _mm_loadu_pd(faceNormalY + i)));
        const __m128d ahead = _mm_sub_pd(_mm_loadu_pd(view.playerAlong + i), along);
        towards |= static_cast<uint32_t>(_mm_movemask_pd(_mm_cmpgt_pd(ahead, _mm_setzero_pd()))) << i;
    }
#else
    for (int32_t i = 0; i < faceCount; ++i) {
        const Point2& corner = robot->worldVertices[i];
        if (view.playerAlong[i] - (corner.x * faceNormalX[i] + corner.y * faceNormalY[i]) > 0) {
            towards |= 1u << i;
        }
    }
#endif
    int32_t n = 0;
    const auto add = [robot, order, &n](int32_t i) {
        const int32_t j = (i + 1) % faceCount;
        const bool iFirst = robot->screenVertices[i].x <= robot->screenVertices[j].x;
        order[n].a = iFirst ? i : j;
        order[n].b = iFirst ? j : i;
        ++n;
    };
    for (uint32_t from = view.paintedFaces & ~towards; from != 0; from &= from - 1) {
        add(std::countr_zero(from));
    }
    for (uint32_t to = view.paintedFaces & towards; to != 0; to &= ~(1u << (31 - std::countl_zero(to)))) {
        add(31 - std::countl_zero(to));
    }
    return n;
}

void faceViewOfFrame(FaceView& view)
{
    view.paintedFaces = 0;
    for (int32_t i = 0; i < faceCount; ++i) {
        view.away[i] = facesAway(i);
        view.playerAlong[i] = player.x * faceNormalX[i] + player.y * faceNormalY[i];
        if (!view.away[i]) {
            view.paintedFaces |= 1u << i;
        }
    }
}
