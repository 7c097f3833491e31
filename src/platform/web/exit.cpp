// The one way the game ends in the page. The game stops where it is (its
// loop, its event listeners, its sound; full screen is left) and the page
// hears of the end through the exit code, which std::exit hands it. With
// one thread and Web Audio playing from buffers of its own there is nothing
// that a static destructor could pull away from under anything.
#include <cstdio>
#include <cstdlib>

#include "platform/exit.h"
#include "platform/web/webinternal.h"

void endProgram(int32_t code)
{
    // A second end while the first runs skips what the first may have left half done.
    static bool ending = false;
    if (!ending) {
        ending = true;
        webplatform::stopGame();
    }
    std::fflush(nullptr);
    std::exit(code);
}
