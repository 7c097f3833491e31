// Robots on screen: projection of the corners and the shaded faces.
#pragma once
#include <cstdint>

struct Robot;

// Fills viewVertices and screenVertices and sets firstX and lastX.
void projectRobot(Robot* robot);
// Paints faces k..7 that are to be painted, in painter's order.
void drawRobotFaces(Robot* robot, int32_t k);
// Paints the face between corners a (further left) and b.
void fillFaceColumns(Robot* robot, int32_t a, int32_t b);
