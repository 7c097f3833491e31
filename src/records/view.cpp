// The per-heading tables and the player's view rotation taken from them.
#include "records/view.h"

#include "records/angles.h"
#include "records/state.h"
#include "records/trig.h"

// Tabulates the view rotation, walking step, view direction and cone edges for each heading;
// setViewFromHeading then copies one heading's rotation into the player, so the tables must be
// filled first.
void fillAngleTables()
{
    for (int32_t h = 0; h < headingCount; ++h) {
        const double minusA = h * headingFactor * pi;   // -a(h)
        const double a = -minusA;
        angleTables.rotCos[h] = roundedCos(minusA);
        angleTables.rotSin[h] = roundedSin(minusA);
        angleTables.stepX[h] = 3 * roundedCos(pi / 2 + a);
        angleTables.stepY[h] = 3 * roundedSin(pi / 2 + a);
        angleTables.forwardX[h] = roundedCos(pi / 2 + a);
        angleTables.forwardY[h] = roundedSin(pi / 2 + a);
        // Heading 0 looks along +y, so its edges point at 135 and 45 degrees: about (-2.12, 2.12)
        // and (2.12, 2.12).
        angleTables.leftEdgeX[h] = 3 * roundedCos(quarterPi + pi / 2 + a);
        angleTables.leftEdgeY[h] = 3 * roundedSin(quarterPi + pi / 2 + a);
        angleTables.rightEdgeX[h] = 3 * roundedCos(pi / 2 + a - quarterPi);
        angleTables.rightEdgeY[h] = 3 * roundedSin(pi / 2 + a - quarterPi);
    }
}

void setViewFromHeading()
{
    // Indexes the tables directly, so the heading must already be wrapped into 0..headingCount -
    // 1.
    const int32_t h = player.heading;
    player.r00 = angleTables.rotCos[h];
    player.r01 = -angleTables.rotSin[h];
    // This row is the forward direction, as cos(pi/2 - t) = sin t, so depth grows along the view.
    player.r10 = angleTables.rotSin[h];
    player.r11 = angleTables.rotCos[h];
}
