// The simulation tests' world builder.
#include "simworld.h"

#include <cstdio>
#include <string>

#include "platform/headless/headless.h"
#include "records/view.h"
#include "sim/motion.h"
#include "support/fixture.h"

// Builds a fresh world in the shared globals before each test and takes it apart afterwards.
// Levels and robots are linked into gameState for the code under test, while levels_ and owned_
// keep their own record of them, so they can still be freed after a test has switched levels or
// shot a robot off the list. Held keys last only for the turns that holdKeys runs.
void SimWorld::SetUp()
{
    headless::reset();
    fillAngleTables();
    player = Player{};
    gameState = GameState{};
    sounds = SoundState{};
    // Placement and life must follow the reset of player above, which would wipe them.
    placePlayer(50, 50, 0);
    player.life = 100;
    collisionHit = 0;
}

void SimWorld::TearDown()
{
    // The globals let go first, so they never point into freed memory.
    gameState.robotList = nullptr;
    gameState.bspRoot = nullptr;
    freeRobots(owned_);
    for (BspNode* level : levels_)
        freeBspTree(level);
}

BspNode* SimWorld::useLevel(const char* text)
{
    std::FILE* file = std::tmpfile();
    std::fputs(text, file);
    std::rewind(file);
    BspNode* root = nullptr;
    std::string error;
    EXPECT_TRUE(readBspStream(file, "test.bsp", &root, &error)) << error;
    std::fclose(file);
    levels_.push_back(root);
    gameState.bspRoot = root;
    return root;
}

Robot* SimWorld::addRobot(double x, double y)
{
    Robot* robot = new Robot;
    robot->x = x;
    robot->y = y;
    robot->nextRobot = gameState.robotList;
    robot->nextOwned = owned_;
    gameState.robotList = robot;
    owned_ = robot;
    gameState.robotsLeft += 1;
    gameState.robotsTotal += 1;
    return robot;
}

Robot* SimWorld::addPatrol(const std::vector<Waypoint>& ring)
{
    Robot* robot = addRobot(0, 50);
    const size_t count = ring.size();
    robot->ring = new Waypoint[count];
    for (size_t i = 0; i < count; ++i) {
        robot->ring[i] = ring[i];
        // The last waypoint links back to the first: of two, index 1 gives (1 + 1) % 2 = 0. A
        // single waypoint links to itself.
        robot->ring[i].next = &robot->ring[(i + 1) % count];
    }
    robot->waypoint = robot->ring;
    return robot;
}

void SimWorld::holdKeys(const std::vector<int32_t>& keys, int32_t turns)
{
    headless::setHeldKeys(keys);
    for (int32_t turn = 0; turn < turns; ++turn)
        handleHeldKeys();
    headless::setHeldKeys({});
}

void SimWorld::placePlayer(double x, double y, int32_t heading)
{
    fixture::placePlayer(x, y, heading);
}
