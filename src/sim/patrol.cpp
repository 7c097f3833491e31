// Robots walking their rings of waypoints, one step per frame.
#include "sim/patrol.h"

#include "records/robot.h"
#include "records/state.h"

void moveRobots()
{
    for (Robot* robot = gameState.robotList; robot != nullptr; robot = robot->nextRobot) {
        advancePatrol(robot);
        // Robots never turn: the corners keep the model's orientation.
        for (int32_t j = 0; j < robot->vertexCount; ++j) {
            robot->worldVertices[j].x = robot->modelVertices[j].x + robot->x;
            robot->worldVertices[j].y = robot->modelVertices[j].y + robot->y;
        }
        // Robots never enter the screen-range tree.
        robot->left = nullptr;
        robot->right = nullptr;
    }
}

// A leg lasts 50 frames: 49 steps from its waypoint, then exactly on the
// next waypoint, even when the leg's nominal end lies elsewhere.
void advancePatrol(Robot* robot)
{
    const Waypoint* leg = robot->waypoint;
    robot->legTick += 1;
    if (robot->legTick >= legFrames) {
        robot->legTick = 0;
        robot->waypoint = leg->next;
        robot->x = robot->waypoint->x;
        robot->y = robot->waypoint->y;
        return;
    }
    const double tick = static_cast<double>(robot->legTick);
    robot->x = leg->x + tick * leg->moveX;
    robot->y = leg->y + tick * leg->moveY;
}
