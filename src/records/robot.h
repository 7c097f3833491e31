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

// The corner blocks of one robot made on its own (by the tests, say); the
// robots of a file keep theirs in blocks shared with the file's others.
struct RobotCorners {
    Point2 world[robotCorners];
    ScreenPoint screen[robotCorners];
    Point2 view[robotCorners];
    Point3 model[robotCorners];
};

struct RobotBlock;

// Where a robot's corner blocks lie when it does not make its own.
struct RobotStores {
    Point3* model;
    Point2* world;
    Point2* view;
    ScreenPoint* screen;
    RobotBlock* block;   // what holds the robot and its blocks
};

// The fields are laid out by how often a frame reads them, not in the order
// the game's own description lists them: every frame walks every robot three
// times (patrol, sight, draw order), so what those walks read fills the
// record's first two cache lines, and the corners lie in blocks of their own
// (the world corners of a file's robots side by side), not in the record.
struct alignas(64) Robot final : Drawable {
    int32_t legTick = 0;               // frames spent on the current leg, 0..49
    int32_t sightCount = 0;            // consecutive frames with the player in sight
    double x = 0, y = 0;               // centre on the plan
    double radius = 4.0;               // corners' distance from the centre
    Waypoint* waypoint = nullptr;      // where the current leg starts
    Point2* worldVertices = nullptr;   // on the plan, by the patrol
    Point3* modelVertices = nullptr;   // corners relative to the centre; fixed
    Robot* nextRobot = nullptr;
    int32_t vertexCount = robotCorners;
    // The way down the level tree (a bit a level, 1 for front) to the wall
    // that hid the player from this robot when its sight was last searched,
    // and its length; -1 for none. Only a hint: the sight follows it from
    // the tree's root as it is now before it believes it.
    int32_t sightWayLength = -1;
    uint64_t sightWay = 0;

    // Read only for robots in view, or never in a frame.
    Point2* viewVertices = nullptr;          // (lateral, depth), by projectRobot
    ScreenPoint* screenVertices = nullptr;   // (column, row), by projectRobot
    Waypoint* ring = nullptr;                // first waypoint; owned
    Robot* nextOwned = nullptr;              // every robot of the world, destroyed ones too, for release
    RobotCorners* ownCorners = nullptr;      // the corners of a robot made on its own
    RobotBlock* block = nullptr;             // the block holding this robot, if one does

    Robot();                                     // a robot with corner blocks of its own (world/robots.cpp)
    explicit Robot(const RobotStores& stores);   // one whose blocks lie elsewhere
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
