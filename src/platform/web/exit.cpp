// The one way the game ends in the page. The page hears of the end through
// the exit code; std::exit is what tells it, and with one thread and Web
// Audio playing from buffers of its own there is nothing that a static
// destructor could pull away from under anything.
#include <cstdio>
#include <cstdlib>

#include "platform/exit.h"
#include "platform/web/webinternal.h"

void endProgram(int32_t code)
{
    webplatform::shutDownAudio();
    webplatform::leaveFullScreen();
    std::fflush(nullptr);
    std::exit(code);
}
