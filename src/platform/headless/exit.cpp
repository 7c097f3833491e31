// The end of a headless run: nothing plays and nothing is shown, so only the
// standard streams (and a trace being written) need flushing.
#include <cstdio>
#include <cstdlib>

#include "platform/exit.h"

void endProgram(int32_t code)
{
    std::fflush(nullptr);
    std::_Exit(code);
}
