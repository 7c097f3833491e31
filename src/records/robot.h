// A robot as the renderer and the simulation see it: an octagonal prism on a
// ring of waypoints, painted as a drawable. The robot file fills these in.
#pragma once
#include <cstdint>

#include "records/drawable.h"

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
    double x = 0, y = 0;            // centre on the plan
    double radius = 4.0;            // corners' distance from the centre
    int32_t legTick = 0;            // frames spent on the current leg, 0..49
    Waypoint* waypoint = nullptr;   // where the current leg starts
    Waypoint* ring = nullptr;       // first waypoint; owned
    int32_t vertexCount = robotCorners;
    int32_t sightCount = 0;                  // consecutive frames with the player in sight
    Point3* modelVertices = nullptr;         // corners relative to the centre; fixed
    Point2* viewVertices = nullptr;          // (lateral, depth), by projectRobot
    Point2* worldVertices = nullptr;         // on the plan, by the patrol
    ScreenPoint* screenVertices = nullptr;   // (column, row), by projectRobot
    Robot* nextRobot = nullptr;
    Robot* nextOwned = nullptr;   // every robot of the world, destroyed ones too, for release
    // The way down the level tree (a bit a level, 1 for front) to the wall
    // that hid the player from this robot when its sight was last searched,
    // and its length; -1 for none. Only a hint: the sight follows it from
    // the tree's root as it is now before it believes it.
    uint64_t sightWay = 0;
    int32_t sightWayLength = -1;

    // The corner blocks the four pointers above point into, kept in the
    // record itself: every frame walks all robots, and each one's corners
    // then lie beside it, not in four blocks of their own elsewhere. (The
    // robots of a file share one block of model corners instead.)
    Point2 worldStore[robotCorners];
    ScreenPoint screenStore[robotCorners];
    Point2 viewStore[robotCorners];
    Point3 modelStore[robotCorners];

    Robot();   // the robot file's reader makes robots (world/robots.cpp)
    ~Robot();
    Robot(const Robot&) = delete;
    Robot& operator=(const Robot&) = delete;

    void draw() override;   // drawRobotFaces from face 0 (render/robotfaces.cpp)
    int32_t kind() const override { return 1; }
};

// Shape tables shared by all robots, filled by fillShapeTables when the
// robot file is read.
extern double faceNormalX[8];
extern double faceNormalY[8];
extern double cornerShade[8];
