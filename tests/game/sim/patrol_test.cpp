// Robots walking their rings, frame by frame.
#include <gtest/gtest.h>

#include "sim/patrol.h"
#include "simworld.h"

namespace {

using PatrolTest = SimWorld;

// Where the robot stands after each frame, and its corners with it.
void expectAt(const Robot& robot, double x, double y)
{
    EXPECT_EQ(robot.x, x);
    EXPECT_EQ(robot.y, y);
    for (int32_t j = 0; j < robot.vertexCount; ++j) {
        EXPECT_EQ(robot.worldVertices[j].x, robot.modelVertices[j].x + x);
        EXPECT_EQ(robot.worldVertices[j].y, robot.modelVertices[j].y + y);
    }
}

TEST_F(PatrolTest, TwoWaypointsFrameByFrame)
{
    // Out along +x in 50 frames, back along -x.
    Robot* robot = addPatrol({{0, 100, 2, 0}, {100, 100, -2, 0}});
    for (int32_t frame = 1; frame <= 49; ++frame) {
        moveRobots();
        expectAt(*robot, 2.0 * frame, 100);
        EXPECT_EQ(robot->legTick, frame);
    }
    moveRobots();
    expectAt(*robot, 100, 100);
    EXPECT_EQ(robot->legTick, 0);
    EXPECT_EQ(robot->waypoint, &robot->ring[1]);
    moveRobots();
    expectAt(*robot, 98, 100);
}

TEST_F(PatrolTest, RingOfOneWaypoint)
{
    Robot* robot = addPatrol({{10, 20, 0.5, -0.25}});
    for (int32_t frame = 1; frame <= 49; ++frame) {
        moveRobots();
        expectAt(*robot, 10 + frame * 0.5, 20 + frame * -0.25);
    }
    moveRobots();
    expectAt(*robot, 10, 20);
    EXPECT_EQ(robot->waypoint, robot->ring);
    moveRobots();
    expectAt(*robot, 10.5, 19.75);
}

TEST_F(PatrolTest, NominalEndIsNeverShown)
{
    // The leg would end at (50, 0); the robot jumps to the next waypoint instead.
    Robot* robot = addPatrol({{0, 0, 1, 0}, {7, 9, 0, 0}});
    for (int32_t frame = 1; frame <= 49; ++frame)
        moveRobots();
    expectAt(*robot, 49, 0);
    moveRobots();
    expectAt(*robot, 7, 9);
    // A leg without movement keeps the robot on its waypoint.
    for (int32_t frame = 1; frame <= 49; ++frame) {
        moveRobots();
        expectAt(*robot, 7, 9);
    }
    moveRobots();
    expectAt(*robot, 0, 0);
}

TEST_F(PatrolTest, EveryRobotOfTheListMovesAndLeavesTheRangeTree)
{
    Robot* first = addPatrol({{0, 0, 1, 1}});
    Robot* second = addPatrol({{30, 30, -1, 0}});
    first->left = second;
    first->right = second;
    second->left = first;
    moveRobots();
    expectAt(*first, 1, 1);
    expectAt(*second, 29, 30);
    for (const Robot* robot : {first, second}) {
        EXPECT_EQ(robot->left, nullptr);
        EXPECT_EQ(robot->right, nullptr);
    }
}

}   // namespace
