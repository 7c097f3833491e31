// Robots walking their rings of waypoints, one step per frame.
#include "sim/patrol.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "records/robot.h"
#include "records/state.h"

namespace {

// Robots never turn: the corners keep the model's orientation. Each corner's
// x and y are added as one pair where the processor can: the same sums.
void placeCorners(Robot* robot)
{
    const Point3* model = robot->modelVertices;
    Point2* world = robot->worldVertices;
    const int32_t count = robot->vertexCount;
#if defined(__SSE2__)
    const __m128d centre = _mm_set_pd(robot->y, robot->x);
    if (count == robotCorners) {
        static_assert(robotCorners % 4 == 0);
        for (int32_t j = 0; j < robotCorners; j += 4) {
            const __m128d a = _mm_add_pd(_mm_loadu_pd(&model[j].x), centre);
            const __m128d b = _mm_add_pd(_mm_loadu_pd(&model[j + 1].x), centre);
            const __m128d c = _mm_add_pd(_mm_loadu_pd(&model[j + 2].x), centre);
            const __m128d d = _mm_add_pd(_mm_loadu_pd(&model[j + 3].x), centre);
            _mm_storeu_pd(&world[j].x, a);
            _mm_storeu_pd(&world[j + 1].x, b);
            _mm_storeu_pd(&world[j + 2].x, c);
            _mm_storeu_pd(&world[j + 3].x, d);
        }
        return;
    }
    int32_t j = 0;
    for (; j + 2 <= count; j += 2) {
        const __m128d first = _mm_add_pd(_mm_loadu_pd(&model[j].x), centre);
        const __m128d second = _mm_add_pd(_mm_loadu_pd(&model[j + 1].x), centre);
        _mm_storeu_pd(&world[j].x, first);
        _mm_storeu_pd(&world[j + 1].x, second);
    }
    if (j < count)
        _mm_storeu_pd(&world[j].x, _mm_add_pd(_mm_loadu_pd(&model[j].x), centre));
#else
    for (int32_t j = 0; j < count; ++j) {
        world[j].x = model[j].x + robot->x;
        world[j].y = model[j].y + robot->y;
    }
#endif
}

}   // namespace

void moveRobots()
{
    for (Robot* robot = gameState.robotList; robot != nullptr; robot = robot->nextRobot) {
        advancePatrol(robot);
        placeCorners(robot);
        // Robots never enter the screen-range tree.
        robot->left = nullptr;
        robot->right = nullptr;
    }
}

// A leg lasts 50 frames: 49 steps from its waypoint, then exactly on the
// next waypoint, even when the leg's nominal end lies elsewhere.
void advancePatrol(Robot* robot)
{
    const Waypoint* leg = robot->waypoint;
    robot->legTick += 1;
    if (robot->legTick >= legFrames) {
        robot->legTick = 0;
        robot->waypoint = leg->next;
        robot->x = robot->waypoint->x;
        robot->y = robot->waypoint->y;
        return;
    }
    const double tick = static_cast<double>(robot->legTick);
    robot->x = leg->x + tick * leg->moveX;
    robot->y = leg->y + tick * leg->moveY;
}
