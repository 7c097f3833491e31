// Robots on screen: the projection of their corners and the shaded faces in painter's order.
#include "render/robotfaces.h"

#include "platform/frame.h"
#include "render/clamped.h"
#include "render/coverage.h"
#include "world/robots.h"
#include "world/state.h"

namespace {

constexpr int32_t faceCount = 8;
constexpr double columnLimit = 200000000.0;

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

// One column of a face: rows rowTop to rowBottom inclusive, clamped to the screen.
void fillRun(uint8_t* pixels, int32_t x, int32_t rowTop, int32_t rowBottom, uint8_t colour)
{
    if (rowBottom >= 480) {
        rowBottom = 479;
    }
    if (rowTop < 0) {
        rowTop = 0;
    }
    const intptr_t pitch = gameState.screenPitch;
    uint8_t* out = pixels + rowTop * pitch + static_cast<intptr_t>(x) * gameState.screenBytesPerPixel;
    lockFrame();
    for (int32_t y = rowTop; y <= rowBottom; ++y) {
        *out = colour;
        out += pitch;
    }
    unlockFrame();
}

}  // namespace

void Robot::draw()
{
    drawRobotFaces(this, 0);
}

void projectRobot(Robot* robot)
{
    const double focal = focalLength();
    const int32_t count = robot->vertexCount < robotCorners ? robot->vertexCount : robotCorners;
    for (int32_t i = 0; i < count; ++i) {
        const Point2& world = robot->worldVertices[i];
        const double z = robot->modelVertices[i].z;
        const double dx = world.x - player.x;
        const double dy = world.y - player.y;
        const double lateral = dx * player.r00 + dy * player.r01;
        const double depth = dx * player.r10 + dy * player.r11;
        robot->viewVertices[i].x = lateral;
        robot->viewVertices[i].y = depth;
        // Far off to the side a corner may project beyond any column; it is
        // held where the screen-range comparisons still work.
        robot->screenVertices[i].x = truncClamped(focal * lateral / depth, -columnLimit, columnLimit) + 320;
        robot->screenVertices[i].y = truncClamped(z * focal / depth, -columnLimit, columnLimit) + 240;
    }

    robot->firstX = robot->screenVertices[0].x;
    robot->lastX = robot->screenVertices[0].x;
    for (int32_t i = 1; i < count; ++i) {
        const int32_t column = robot->screenVertices[i].x;
        if (column < robot->firstX) {
            robot->firstX = column;
        } else if (column > robot->lastX) {
            robot->lastX = column;
        }
    }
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

void fillFaceColumns(Robot* robot, int32_t a, int32_t b)
{
    const ScreenPoint* screen = robot->screenVertices;
    int32_t xL = screen[a].x;
    int32_t xR = screen[b].x;
    const double width = static_cast<double>(xR) - static_cast<double>(xL);

    double shade = cornerShade[a];
    double top = screen[a].y;
    double bottom = screen[a + 8].y;
    double shadeStep = 0;
    double topStep = 0;
    double bottomStep = 0;
    if (width != 0) {   // a single column never steps
        shadeStep = (cornerShade[b] - cornerShade[a]) / width;
        topStep = (static_cast<double>(screen[b].y) - static_cast<double>(screen[a].y)) / width;
        bottomStep = (static_cast<double>(screen[b + 8].y) - static_cast<double>(screen[a + 8].y)) / width;
    }

    if (xR >= 640) {
        xR = 639;
    }
    if (xL < 0) {
        shade = shade - xL * shadeStep;
        top = top - xL * topStep;
        bottom = bottom - xL * bottomStep;
        xL = 0;
    }
    const DrawTarget* target = currentDrawTarget();
    if (target == nullptr || target->pixels == nullptr) {
        return;
    }
    uint8_t* pixels = target->pixels;
    if (xL > xR) {
        return;
    }
    for (int32_t x = xL; x <= xR; ++x) {
        const uint8_t colour = static_cast<uint8_t>(truncClamped(shade, 0, 255));
        const int32_t rowBottom = truncClamped(bottom, -columnLimit, columnLimit);
        const int32_t rowTop = truncClamped(top, -columnLimit, columnLimit);
        fillRun(pixels, x, rowTop, rowBottom, colour);
        shade += shadeStep;
        top += topStep;
        bottom += bottomStep;
    }
}
