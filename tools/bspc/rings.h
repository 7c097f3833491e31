// Robot rings: the designer's ring source, the robot file gegner.dat it becomes, and reading that file back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One waypoint as gegner.dat stores it: the leg from (x, y) moves the robot
// by (legX - 2x, legY - 2y) over its 50 frames.
struct RingPoint {
    int64_t x = 0, y = 0;
    int64_t legX = 0, legY = 0;
};

using Ring = std::vector<RingPoint>;

// Reads ring sources: "robot [step=S]" followed by the ring's corner points;
// each side of the ring is cut into legs of at most S units (default 80),
// and every leg heads exactly for the next waypoint. More robots, or more
// waypoints in a ring, than the game reads are refused before they are
// made. Errors as "NAME:LINE: ...".
bool parseRingSource(const std::string& text, const std::string& name, std::vector<Ring>* rings,
                     std::string* error);

// The text of gegner.dat for these rings.
std::string writeRobotFile(const std::vector<Ring>& rings);

// Reads gegner.dat back (count, then per robot its waypoint count and six
// integers per waypoint), within the game's limits.
bool readRobotFile(const std::string& text, std::vector<Ring>* rings, std::string* error);
