// Robots on screen: projection of the corners and the shaded faces.
#pragma once
#include <cstdint>

#include "records/screen.h"
#include "render/clamped.h"

struct Robot;

// Fills viewVertices and screenVertices and sets firstX and lastX.
void projectRobot(Robot* robot);
// projectRobot in two steps: the view transforms, columns, firstX and lastX
// first; the rows, from those view transforms, only when they are wanted.
void projectRobotColumns(Robot* robot);
void projectRobotRows(Robot* robot);
// True when every corner of the robot projects well outside the screen on
// the same side: projected, it would cover no column of the screen and
// paint nothing. Found without the divisions of the projection.
bool robotCertainlyOffScreen(const Robot* robot);
// Makes projectRobot take the corners one by one, as the tests' reference;
// by default the corners go two at a time where the processor can.
extern bool projectRobotOneByOne;
// Paints faces k..7 that are to be painted, in painter's order.
void drawRobotFaces(Robot* robot, int32_t k);
// Paints the face between corners a (further left) and b.
void fillFaceColumns(Robot* robot, int32_t a, int32_t b);

constexpr int32_t faceCount = 8;

// The rows of one face column, clamped to the screen: top..bottom, empty
// when bottom < top.
struct ColumnRun {
    int16_t top;
    int16_t bottom;
};

// The on-screen columns of one face: columns first .. first + count - 1,
// each with its rows and its colour.
struct FaceColumns {
    int32_t first = 0;
    int32_t count = 0;
    ColumnRun runs[screenWidth];
    uint8_t colours[screenWidth];
};

// A face's walk across its on-screen columns first .. first + count - 1:
// the running shade, top and bottom at the next column and their steps.
struct FaceWalk {
    int32_t first = 0;
    int32_t count = 0;
    double shade = 0, top = 0, bottom = 0;
    double shadeStep = 0, topStep = 0, bottomStep = 0;
    bool rowsInRange = false;   // the corner rows within 2^30 of row 0
};

// The walk of the face between corners a (further left) and b, started at
// its first column on the screen; count 0 when none is.
FaceWalk startFaceWalk(const Robot* robot, int32_t a, int32_t b);

// The colour and rows of the walk's next column, clamped to the screen; the
// running values step on to the column after it. The rows run between two
// corner rows; while those lie within 2^30 of row 0, as every projected
// corner does, the running rows cannot leave the range of an int32_t and
// convert directly, to the same rows on the screen.
inline void nextFaceColumn(FaceWalk& walk, uint8_t* colour, ColumnRun* run)
{
    constexpr int32_t lastRow = screenHeight - 1;
    *colour = static_cast<uint8_t>(truncClamped(walk.shade, 0, 255));
    const int32_t rowBottom = walk.rowsInRange ? static_cast<int32_t>(walk.bottom)
                                               : truncClamped(walk.bottom, -projectionLimit, projectionLimit);
    const int32_t rowTop = walk.rowsInRange ? static_cast<int32_t>(walk.top)
                                            : truncClamped(walk.top, -projectionLimit, projectionLimit);
    run->top = static_cast<int16_t>(rowTop < 0 ? 0 : (rowTop > lastRow + 1 ? lastRow + 1 : rowTop));
    run->bottom = static_cast<int16_t>(rowBottom > lastRow ? lastRow : (rowBottom < -1 ? -1 : rowBottom));
    walk.shade += walk.shadeStep;
    walk.top += walk.topStep;
    walk.bottom += walk.bottomStep;
}

// Steps the walk past its next column without working the column out.
inline void skipFaceColumn(FaceWalk& walk)
{
    walk.shade += walk.shadeStep;
    walk.top += walk.topStep;
    walk.bottom += walk.bottomStep;
}

// What fillFaceColumns paints, without painting it; returns the count.
int32_t faceColumns(const Robot* robot, int32_t a, int32_t b, FaceColumns& face);

// A face as it is painted: fillFaceColumns(robot, a, b).
struct FacePaint {
    int32_t a;
    int32_t b;
};

// What decides how a face is painted and is the same for every robot of a
// frame: whether the face is turned so far from the player's view that it is
// never painted, and the player's position along its normal.
struct FaceView {
    bool away[faceCount];
    double playerAlong[faceCount];   // player . normal, as the towards test forms it
    uint32_t paintedFaces;           // a bit for each face not away
};
void faceViewOfFrame(FaceView& view);

// The faces drawRobotFaces(robot, 0) paints, in the order it paints them;
// returns their number.
int32_t facePaintOrder(const Robot* robot, const FaceView& view, FacePaint order[faceCount]);
