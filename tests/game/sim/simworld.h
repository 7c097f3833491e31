// A small world for the simulation tests: levels written as level-file text,
// robots placed by hand, the player at the start.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "records/state.h"
#include "world/bsp.h"
#include "world/robots.h"

class SimWorld : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the tree of this level-file text the level; the tree lives until
    // the test ends, so a test may switch between levels.
    BspNode* useLevel(const char* text);
    // A robot standing at (x, y), put at the head of the list as the loader does.
    Robot* addRobot(double x, double y);
    // A robot on a ring of these waypoints ("next" is filled in), counted in robotsLeft.
    Robot* addPatrol(const std::vector<Waypoint>& ring);
    // Runs the held-key handler `turns` times with these keys held.
    void holdKeys(const std::vector<int32_t>& keys, int32_t turns = 1);
    void placePlayer(double x, double y, int32_t heading);

private:
    std::vector<BspNode*> levels_;
    Robot* owned_ = nullptr;
};
