// Fuzz target: every level and robot file the readers accept is played, walking and firing.
#include <cstddef>
#include <cstdint>

#include "playinput.h"
#include "targets.h"

int fuzzPlay(const uint8_t* data, size_t size)
{
    playInput(data, size);
    return 0;
}
