// The robots: octagonal prisms patrolling rings of waypoints, read from gegner.dat.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "records/robot.h"

// Limits no real level reaches; larger counts are refused.
constexpr int32_t maxRobots = 4096;
constexpr int32_t maxWaypointsPerRing = 65536;

// The robots of one file: the list in reverse file order, the chain of all
// of them through nextOwned (the list shrinks as robots are destroyed), and their count.
struct RobotSet {
    Robot* list = nullptr;
    Robot* owned = nullptr;
    int32_t count = 0;
};

// Reads a robot file from an open stream. On a refusal returns false with a
// one-line message (ending in '\n') naming the file, the line and the fault;
// nothing is left allocated then.
bool readRobotStream(std::FILE* file, const char* fileName, RobotSet* robots, std::string* error);

// Reads one ring from the stream's current position; null on a bad ring
// (the message in error).
Waypoint* readWaypointRing(std::FILE* file, const char* fileName, std::string* error);

// Opens gegner.dat, fills the shape tables and sets robotList, robotsTotal
// and robotsLeft. A missing file: "Could not open gegner.dat\n" on the
// standard output, exit code 3; a bad one: its message on the error stream, exit code 3.
void loadRobots();

// Fills faceNormalX, faceNormalY and cornerShade.
void fillShapeTables();

// Releases every robot of a nextOwned chain (null is fine).
void freeRobots(Robot* owned);
