// Robot sight that costs life, and the player's shot.
#pragma once
#include <cstdint>

#include "records/robot.h"

struct BspNode;

// 1 when no wall crosses the segment from the player to target; direction
// runs along the line through target and the player. A null node is clear.
int32_t hasLineOfSight(const BspNode* node, Point2 target, Point2 direction);
// Counts sight for every robot and takes life on every fourth frame in sight.
void updateRobotSight();
// Destroys every robot on the firing line ahead that no wall hides.
void fireShot();
