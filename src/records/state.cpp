// The single global records of the game.
#include "records/state.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/exit.h"
#include "records/robot.h"

Player player;
GameState gameState;
AngleTables angleTables;
SoundState sounds;

// The robots' shape, filled when the robot file is read.
double faceNormalX[8];
double faceNormalY[8];
double cornerShade[8];

namespace {

// Memory that cannot be had ends the game with a message, never with a
// null pointer followed.
[[noreturn]] void outOfMemory()
{
    std::fputs("Out of memory\n", stderr);
    endProgram(exitFatal);
}

const bool outOfMemoryHandlerSet = (std::set_new_handler(outOfMemory), true);

}   // namespace
