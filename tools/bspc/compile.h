// The level compiler and the ring writer as one call each, text in and file
// text out: everything skeleton-bspc and skeleton-rings do between reading
// their input and writing their output. The editor in the browser makes its
// files by the same calls.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "plan.h"
#include "rings.h"
#include "tree.h"

// A plan compiled, or refused.
struct LevelBuild {
    bool ok = false;
    std::string error;       // "NAME:LINE: what is wrong" when refused
    int32_t errorLine = 0;   // that LINE
    Plan plan;
    Tree tree;
    std::string bsp;   // the text of test.bsp
};

// Reads the plan, checks the player's start and builds and writes the tree;
// NAME names the plan in the messages.
LevelBuild compileLevel(const std::string& planText, const std::string& name);

// Ring sources made into a robot file, or refused.
struct RobotBuild {
    bool ok = false;
    std::string error;       // "NAME:LINE: what is wrong" when refused
    int32_t errorLine = 0;   // that LINE
    std::vector<Ring> rings;
    std::string dat;   // the text of gegner.dat
    size_t waypoints = 0;
};

RobotBuild compileRobots(const std::string& ringText, const std::string& name);
