/*
 * Resolves the X functions by name once, on first use, and gives out a window's X handles only if
 * every lookup succeeded.
 */
#include "platform/sdl/xlib.h"

#include <SDL.h>

namespace {

template <typename Function>
void lookUp(void* library, const char* name, Function& function, bool& found)
{
    function = reinterpret_cast<Function>(SDL_LoadFunction(library, name));
    // One missing name keeps found false, even when later lookups succeed.
    found = found && function != nullptr;
}

Xlib lookUpAll()
{
    Xlib x;
    // The handle is dropped without unloading, so the function pointers stay valid.
    void* library = SDL_LoadObject("libX11.so.6");
    if (library == nullptr)
        return x;
    bool found = true;
    lookUp(library, "XGetWindowAttributes", x.getWindowAttributes, found);
    lookUp(library, "XMoveResizeWindow", x.moveResizeWindow, found);
    lookUp(library, "XMapRaised", x.mapRaised, found);
    lookUp(library, "XInternAtom", x.internAtom, found);
    lookUp(library, "XGetWindowProperty", x.getWindowProperty, found);
    lookUp(library, "XChangeProperty", x.changeProperty, found);
    lookUp(library, "XFree", x.free, found);
    lookUp(library, "XFlush", x.flush, found);
    x.found = found;
    return x;
}

}   // namespace

const Xlib& xlib()
{
    static const Xlib x = lookUpAll();
    return x;
}

bool x11Window(SDL_Window* window, Display*& display, Window& xWindow)
{
    SDL_SysWMinfo info;
    // SDL reads this version before filling info, and the call fails without it.
    SDL_VERSION(&info.version);
    // xlib() is tested last, so a window of another subsystem does not load the library here; on
    // false, display and xWindow stay untouched.
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 || !xlib().found)
        return false;
    display = info.info.x11.display;
    xWindow = info.info.x11.window;
    return true;
}
