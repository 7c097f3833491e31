// The end of a headless run: nothing plays and nothing is shown, so only the
// standard streams (and a trace being written) need flushing.
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/exit.h"
#include "platform/headless/headless.h"

namespace {

headless::EndHook& endHook()
{
    static headless::EndHook hook;
    return hook;
}

}   // namespace

void headless::setEndHook(EndHook hook)
{
    endHook() = std::move(hook);
}

void endProgram(int32_t code)
{
    // Taken off first, so that an end from inside the hook ends at once.
    const headless::EndHook hook = std::exchange(endHook(), nullptr);
    if (hook)
        hook(code);
    std::fflush(nullptr);
    std::_Exit(code);
}
