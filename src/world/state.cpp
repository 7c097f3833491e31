// The single global records of the game.
#include "world/state.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/exit.h"

Player player;
GameState gameState;
AngleTables angleTables;
SoundState sounds;

namespace {

// Memory that cannot be had ends the game with a message, never with a
// null pointer followed.
[[noreturn]] void outOfMemory()
{
    std::fputs("Out of memory\n", stderr);
    endProgram(exitFatal);
}

const bool outOfMemoryHandlerSet = (std::set_new_handler(outOfMemory), true);

}  // namespace
