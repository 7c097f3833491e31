// Reading the robots and their rings of waypoints from gegner.dat.
#include "world/robots.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

#include "platform/datafile.h"
#include "platform/exit.h"
#include "records/angles.h"
#include "records/palette.h"
#include "records/state.h"
#include "records/trig.h"
#include "world/textscan.h"

namespace {

constexpr const char* robotFileName = "gegner.dat";
// One leg lasts 50 frames: the per-frame movement is a fiftieth of the leg.
constexpr double perFrame = 0.02;

// The octagon's corners; 2.828 stands for 4 cos 45 degrees.
constexpr Point2 octagon[8] = {
    {4, 0}, {2.828, 2.828}, {0, 4}, {-2.828, 2.828}, {-4, 0}, {-2.828, -2.828}, {0, -4}, {2.828, -2.828},
};
constexpr double upperRingZ = -2;   // 2 units above eye level
constexpr double lowerRingZ = 8;    // 8 units below it

// The model corners of every robot read from a file: the same octagon for
// all of them, in one block that the frame's walks over the robots find in
// the cache, not one copy beside each robot.
Point3 fileModel[robotCorners];

// Where new robots stand until their first patrol step.
constexpr Point2 firstRobotStart = {0, 50};
constexpr Point2 laterRobotStart = {-42, 84};

std::string scanFault(ScanResult result, const char* what)
{
    switch (result) {
    case ScanResult::missing:
        return std::string("file ends where the ") + what + " should be";
    case ScanResult::outOfRange:
        return std::string("number outside the 32-bit range where the ") + what + " should be";
    default:
        return std::string("not a number where the ") + what + " should be";
    }
}

bool readNumber(IntReader* reader, const char* fileName, const char* what, int32_t* value, std::string* error)
{
    const ScanResult result = readInt32(reader, value);
    if (result == ScanResult::ok)
        return true;
    *error = fileLineMessage(fileName, reader->line, scanFault(result, what));
    return false;
}

// A leg's movement per frame: the file stores twice the start plus the displacement.
double legMove(int32_t legValue, int32_t start)
{
    // Wide arithmetic: no overflow for any pair of 32-bit values.
    const int64_t displacement = static_cast<int64_t>(legValue) - 2 * static_cast<int64_t>(start);
    return static_cast<double>(displacement) * perFrame;
}

Waypoint* readRing(IntReader* reader, const char* fileName, std::string* error)
{
    int32_t count = 0;
    if (!readNumber(reader, fileName, "waypoint count", &count, error))
        return nullptr;
    if (count < 1 || count > maxWaypointsPerRing) {
        *error = fileLineMessage(fileName, reader->line,
                                 "waypoint count " + std::to_string(count) + " is not in 1.." +
                                     std::to_string(maxWaypointsPerRing));
        return nullptr;
    }
    Waypoint* ring = new Waypoint[static_cast<size_t>(count)];
    for (int32_t i = 0; i < count; ++i) {
        int32_t a[6];
        for (int32_t& value : a) {
            if (!readNumber(reader, fileName, "waypoint's six numbers", &value, error)) {
                delete[] ring;
                return nullptr;
            }
        }
        Waypoint& w = ring[i];
        w.x = a[0];
        w.y = a[1];
        w.moveX = legMove(a[2], a[0]);
        w.moveY = legMove(a[3], a[1]);
        w.next = i + 1 < count ? &ring[i + 1] : &ring[0];
    }
    return ring;
}

}   // namespace

namespace {

void fillModel(Point3* model)
{
    for (int32_t k = 0; k < 8; ++k) {
        model[k] = {octagon[k].x, octagon[k].y, upperRingZ};
        model[k + 8] = {octagon[k].x, octagon[k].y, lowerRingZ};
    }
}

}   // namespace

Robot::Robot() : ownCorners(new RobotCorners)
{
    modelVertices = ownCorners->model;
    worldVertices = ownCorners->world;
    viewVertices = ownCorners->view;
    screenVertices = ownCorners->screen;
    fillModel(modelVertices);
}

Robot::Robot(const RobotStores& stores)
    : worldVertices(stores.world),
      modelVertices(stores.model),
      viewVertices(stores.view),
      screenVertices(stores.screen),
      block(stores.block)
{}

Robot::~Robot()
{
    delete[] ring;
    delete ownCorners;
}

// The robots of one file and their corner blocks in one allocation: the
// records side by side in list order, so that the frame's walks over the
// list go through memory in one direction, then the world corners, which
// the patrol writes every frame, then the view and screen corners, which
// only robots in view need.
struct RobotBlock {
    int32_t capacity = 0;
    int32_t made = 0;   // robots constructed, released as the last one goes
    Robot* robots = nullptr;
    Point2* world = nullptr;
    Point2* view = nullptr;
    ScreenPoint* screen = nullptr;
};

namespace {

constexpr std::align_val_t blockAlignment{64};

RobotBlock* makeRobotBlock(int32_t count)
{
    const size_t n = static_cast<size_t>(count);
    const size_t robotBytes = n * sizeof(Robot);
    const size_t worldBytes = n * robotCorners * sizeof(Point2);
    const size_t screenBytes = n * robotCorners * sizeof(ScreenPoint);
    auto* bytes = static_cast<unsigned char*>(
        ::operator new(robotBytes + 2 * worldBytes + screenBytes, blockAlignment));
    RobotBlock* block = new RobotBlock;
    block->capacity = count;
    block->robots = reinterpret_cast<Robot*>(bytes);
    block->world = reinterpret_cast<Point2*>(bytes + robotBytes);
    block->view = reinterpret_cast<Point2*>(bytes + robotBytes + worldBytes);
    block->screen = reinterpret_cast<ScreenPoint*>(bytes + robotBytes + 2 * worldBytes);
    std::uninitialized_value_construct_n(block->world, n * robotCorners);
    std::uninitialized_value_construct_n(block->view, n * robotCorners);
    std::uninitialized_value_construct_n(block->screen, n * robotCorners);
    return block;
}

// Robot number i of the file: the list runs from the last robot of the
// file to the first, so the last one takes the block's first place.
Robot* makeBlockRobot(RobotBlock* block, int32_t i)
{
    const size_t slot = static_cast<size_t>(block->capacity - 1 - i);
    const RobotStores stores = {fileModel, block->world + slot * robotCorners,
                                block->view + slot * robotCorners, block->screen + slot * robotCorners,
                                block};
    Robot* robot = new (block->robots + slot) Robot(stores);
    block->made += 1;
    return robot;
}

void releaseEmptyBlock(RobotBlock* block)
{
    ::operator delete(static_cast<void*>(block->robots), blockAlignment);
    delete block;
}

void releaseBlockRobot(Robot* robot)
{
    RobotBlock* block = robot->block;
    robot->~Robot();
    block->made -= 1;
    if (block->made == 0) {
        releaseEmptyBlock(block);
    }
}

}   // namespace

void fillShapeTables()
{
    for (int32_t k = 0; k < 8; ++k) {
        const double normalAngle = (22.5 + 45 * k) * pi / 180;
        faceNormalX[k] = roundedCos(normalAngle);
        faceNormalY[k] = roundedSin(normalAngle);
        cornerShade[k] = faceShadeBase + faceShadeHalfSpan * (roundedCos(45 * k * pi / 180) + 1);
    }
}

Waypoint* readWaypointRing(std::FILE* file, const char* fileName, std::string* error)
{
    IntReader reader{file};
    return readRing(&reader, fileName, error);
}

bool readRobotStream(std::FILE* file, const char* fileName, RobotSet* robots, std::string* error)
{
    *robots = RobotSet{};
    IntReader reader{file};
    int32_t count = 0;
    if (!readNumber(&reader, fileName, "robot count", &count, error))
        return false;
    if (count < 0 || count > maxRobots) {
        *error = fileLineMessage(fileName, reader.line,
                                 "robot count " + std::to_string(count) + " is not in 0.." +
                                     std::to_string(maxRobots));
        return false;
    }
    // A count of 0 means no robot at all: nothing more is read.
    if (count == 0) {
        return true;
    }
    fillModel(fileModel);
    RobotBlock* block = makeRobotBlock(count);
    for (int32_t i = 0; i < count; ++i) {
        Waypoint* ring = readRing(&reader, fileName, error);
        if (ring == nullptr) {
            if (robots->owned != nullptr) {
                freeRobots(robots->owned);
            } else {
                releaseEmptyBlock(block);
            }
            *robots = RobotSet{};
            return false;
        }
        Robot* robot = makeBlockRobot(block, i);
        const Point2 start = i == 0 ? firstRobotStart : laterRobotStart;
        robot->x = start.x;
        robot->y = start.y;
        robot->ring = ring;
        robot->waypoint = ring;
        robot->nextRobot = robots->list;
        robot->nextOwned = robots->owned;
        robots->list = robot;
        robots->owned = robot;
    }
    robots->count = count;
    return true;
}

void loadRobots()
{
    std::string fault;
    std::FILE* file = openDataFile(robotFileName, "r", &fault);
    if (file == nullptr) {
        if (fault.empty())
            std::fputs("Could not open gegner.dat\n", stdout);
        else
            std::fprintf(stderr, "%s: %s\n", robotFileName, fault.c_str());
        endProgram(exitRobotFile);
    }
    RobotSet robots;
    std::string error;
    const bool ok = readRobotStream(file, robotFileName, &robots, &error);
    std::fclose(file);
    if (!ok) {
        std::fputs(error.c_str(), stderr);
        endProgram(exitRobotFile);
    }
    gameState.robotsLeft = robots.count;
    gameState.robotsTotal = robots.count;
    fillShapeTables();
    gameState.robotList = robots.list;
    gameState.robotStore = robots.owned;
}

void freeRobots(Robot* owned)
{
    while (owned != nullptr) {
        Robot* next = owned->nextOwned;
        if (owned->block != nullptr) {
            releaseBlockRobot(owned);
        } else {
            delete owned;
        }
        owned = next;
    }
}
