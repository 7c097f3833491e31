// Fuzz target: the robot reader takes any bytes and either builds the robots or refuses with one line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "memstream.h"
#include "targets.h"
#include "world/robots.h"

namespace {

// The ring closes: following next from the first waypoint comes back to it.
void checkRing(const Waypoint* ring)
{
    if (ring == nullptr)
        std::abort();
    const Waypoint* w = ring->next;
    for (int32_t steps = 1; w != ring; ++steps) {
        if (w == nullptr || steps > maxWaypointsPerRing)
            std::abort();
        w = w->next;
    }
}

void checkRobots(const RobotSet& robots)
{
    int32_t listed = 0;
    for (const Robot* robot = robots.list; robot != nullptr; robot = robot->nextRobot) {
        checkRing(robot->ring);
        if (robot->waypoint != robot->ring || robot->vertexCount != robotCorners)
            std::abort();
        ++listed;
    }
    if (listed != robots.count || robots.count < 0 || robots.count > maxRobots)
        std::abort();
}

// A refusal leaves nothing allocated and says why in one line.
void checkRefusal(const RobotSet& robots, const std::string& error)
{
    if (robots.list != nullptr || robots.owned != nullptr || robots.count != 0 || error.empty() ||
        error.back() != '\n' || error.find('\n') != error.size() - 1)
        std::abort();
}

}   // namespace

int fuzzRobots(const uint8_t* data, size_t size)
{
    std::FILE* stream = openInputStream(data, size);
    if (stream == nullptr)
        std::abort();
    RobotSet robots;
    std::string error;
    const bool ok = readRobotStream(stream, "gegner.dat", &robots, &error);
    std::fclose(stream);
    if (ok)
        checkRobots(robots);
    else
        checkRefusal(robots, error);
    freeRobots(robots.owned);
    return 0;
}
