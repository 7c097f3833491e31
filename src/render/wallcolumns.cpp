// The wall piece's draw: perspective-correct texture columns at detail 1, 2 or 4.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/assets.h"
#include "platform/frame.h"
#include "render/clamped.h"
#include "render/coverage.h"
#include "render/drawable.h"
#include "world/state.h"

namespace {

constexpr int32_t screenWidth = 640;
constexpr int32_t textureWidth = 800;
constexpr int32_t textureHeight = 500;
constexpr double rowLimit = 200000000.0;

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

// Where one computed column goes: the frame and texture bytes and the run of
// screen columns it stands for.
struct ColumnJob {
    uint8_t* frame = nullptr;          // row 0 of the first screen column of the run
    int32_t framePitch = 0;
    int32_t width = 0;                 // screen columns written per row, 1 to 4
    const uint8_t* texel = nullptr;    // texture row 0 of the texture column
    int32_t texturePitch = 0;
};

// Rows rowTop .. rowBottom - 1; v starts at 0 on rowTop and advances by vStep
// every row, also over the rows above the screen, which are not written.
void drawColumnRows(const ColumnJob& job, int32_t rowTop, int32_t rowBottom, double vStep)
{
    double v = 0;
    int32_t y = rowTop;
    for (; y < 0 && y < rowBottom; ++y) {
        v += vStep;
    }
    uint8_t* out = job.frame + static_cast<intptr_t>(y) * job.framePitch;
    for (; y < rowBottom; ++y) {
        int32_t row = static_cast<int32_t>(v);   // v >= 0, and below 500 but near the column's end
        if (row >= textureHeight) {
            row %= textureHeight;
        }
        const uint8_t texel = job.texel[static_cast<intptr_t>(row) * job.texturePitch];
        for (int32_t c = 0; c < job.width; ++c) {
            out[c] = texel;
        }
        out += job.framePitch;
        v += vStep;
    }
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
    ColumnJob job;
    job.framePitch = target->bytesPerLine;
    job.texturePitch = texture->bytesPerLine;

    double bottom = bottomStart;
    double top = topStart;
    for (int64_t x = xStart; dir > 0 ? x <= xEnd : x >= xEnd; x += dir * detail) {
        const int32_t rowTop = truncClamped(top, -rowLimit, rowLimit);
        const int32_t rowBottom = bottom > 479.0 ? 479 : truncClamped(bottom, -rowLimit, rowLimit);
        const double u = interpolateAt(static_cast<double>(x)).u;
        const int32_t texColumn = textureColumn(u);
        const double vStep = 500.0 / (bottom - top);   // the unclamped height takes all 500 rows

        if (rowTop < rowBottom) {
            // The computed column and its copies toward xEnd, never past it.
            const int64_t rem = static_cast<int64_t>(xEnd) - x;
            const int64_t copies = std::min<int64_t>(rem < 0 ? -rem : rem, detail - 1);
            int64_t first = rem < 0 ? x - copies : x;
            int64_t last = rem < 0 ? x : x + copies;
            first = std::max<int64_t>(first, 0);
            last = std::min<int64_t>(last, screenWidth - 1);
            if (first <= last) {
                job.frame = target->pixels + first;
                job.width = static_cast<int32_t>(last - first + 1);
                job.texel = texture->pixels + texColumn;
                drawColumnRows(job, rowTop, rowBottom, vStep);
            }
        }
        bottom = bottom + dir * bottomStep;
        top = top + dir * topStep;
    }
    unlockFrame();
}
