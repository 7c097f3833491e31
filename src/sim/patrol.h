// Robots walking their rings, one step per frame.
#pragma once

struct Robot;

constexpr int legFrames = 50;

// Every robot of the list one frame along its ring, corners placed on the plan.
void moveRobots();
void advancePatrol(Robot* robot);
