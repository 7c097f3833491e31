// The one way the game ends on SDL. SDL_mixer mixes on its own thread from
// the samples the sound layer keeps; the process must not go before that
// thread has stopped, nor destroy the samples under it.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "platform/exit.h"
#include "platform/sdl/shutdown.h"
#include "platform/sound.h"

void endProgram(int32_t code)
{
    // A second end while the first runs (out of memory inside SDL, say)
    // skips what the first may have left half done.
    static bool ending = false;
    if (!ending) {
        ending = true;
        soundStopBackgroundPlay();   // halts the loop and every effect
        soundClose();                // joins the mixing thread, closes the device
        closeDisplay();
        SDL_Quit();
    }
    // After the shutdown nothing needs its destructor: the memory goes back
    // with the process. Skipping the static destructors (std::_Exit, not
    // std::exit) means no object can be torn down while something still
    // uses it, wherever the end came from: a pool running out mid-frame,
    // the out-of-memory handler, the middle of a world reset.
    std::fflush(nullptr);
    std::_Exit(code);
}
