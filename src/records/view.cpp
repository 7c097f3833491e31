// The per-heading tables and the player's view rotation taken from them.
#include "records/view.h"

#include <cmath>

#include "records/angles.h"
#include "records/state.h"

void fillAngleTables()
{
    for (int32_t h = 0; h < headingCount; ++h) {
        const double minusA = h * headingFactor * pi;   // -a(h)
        const double a = -minusA;
        angleTables.rotCos[h] = std::cos(minusA);
        angleTables.rotSin[h] = std::sin(minusA);
        angleTables.stepX[h] = 3 * std::cos(pi / 2 + a);
        angleTables.stepY[h] = 3 * std::sin(pi / 2 + a);
        angleTables.forwardX[h] = std::cos(pi / 2 + a);
        angleTables.forwardY[h] = std::sin(pi / 2 + a);
        angleTables.leftEdgeX[h] = 3 * std::cos(quarterPi + pi / 2 + a);
        angleTables.leftEdgeY[h] = 3 * std::sin(quarterPi + pi / 2 + a);
        angleTables.rightEdgeX[h] = 3 * std::cos(pi / 2 + a - quarterPi);
        angleTables.rightEdgeY[h] = 3 * std::sin(pi / 2 + a - quarterPi);
    }
}

void setViewFromHeading()
{
    const int32_t h = player.heading;
    player.r00 = angleTables.rotCos[h];
    player.r01 = -angleTables.rotSin[h];
    player.r10 = angleTables.rotSin[h];
    player.r11 = angleTables.rotCos[h];
}
