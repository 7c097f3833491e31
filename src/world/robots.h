// The robots: octagonal prisms patrolling rings of waypoints, read from gegner.dat.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "render/drawable.h"

struct Point3 {
    double x = 0, y = 0, z = 0;
};

struct Point2 {
    double x = 0, y = 0;
};

struct ScreenPoint {
    int32_t x = 0;   // column
    int32_t y = 0;   // row
};

// One waypoint of a closed ring; the leg that starts here moves the robot
// by (moveX, moveY) per frame.
struct Waypoint {
    double x = 0, y = 0;
    double moveX = 0, moveY = 0;
    Waypoint* next = nullptr;
};

constexpr int32_t robotCorners = 16;   // an octagon at two heights

struct Robot final : Drawable {
    double x = 0, y = 0;             // centre on the plan
    double radius = 4.0;             // corners' distance from the centre
    int32_t legTick = 0;             // frames spent on the current leg, 0..49
    Waypoint* waypoint = nullptr;    // where the current leg starts
    Waypoint* ring = nullptr;        // first waypoint; owned
    int32_t vertexCount = robotCorners;
    int32_t sightCount = 0;          // consecutive frames with the player in sight
    Point3* modelVertices = nullptr;     // corners relative to the centre; fixed
    Point2* viewVertices = nullptr;      // (lateral, depth), by projectRobot
    Point2* worldVertices = nullptr;     // on the plan, by the patrol
    ScreenPoint* screenVertices = nullptr;  // (column, row), by projectRobot
    Robot* nextRobot = nullptr;
    Robot* nextOwned = nullptr;      // every robot of the world, destroyed ones too, for release

    Robot();
    ~Robot();
    Robot(const Robot&) = delete;
    Robot& operator=(const Robot&) = delete;

    void draw() override;   // drawRobotFaces from face 0
    int32_t kind() const override { return 1; }
};

// Shape tables shared by all robots, filled by loadRobots.
extern double faceNormalX[8];
extern double faceNormalY[8];
extern double cornerShade[8];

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
