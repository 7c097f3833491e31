// Robots on screen: projection of the corners and the shaded faces.
#pragma once
#include <cstdint>

#include "records/screen.h"

struct Robot;

// Fills viewVertices and screenVertices and sets firstX and lastX.
void projectRobot(Robot* robot);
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

// What fillFaceColumns paints, without painting it; returns the count.
int32_t faceColumns(const Robot* robot, int32_t a, int32_t b, FaceColumns& face);

// A face as it is painted: fillFaceColumns(robot, a, b).
struct FacePaint {
    int32_t a;
    int32_t b;
};

// Which faces are turned so far from the player's view that they are never
// painted; the same for every robot of a frame.
void facesAwayFromView(bool away[faceCount]);

// The faces drawRobotFaces(robot, 0) paints, in the order it paints them;
// returns their number.
int32_t facePaintOrder(const Robot* robot, const bool away[faceCount], FacePaint order[faceCount]);
