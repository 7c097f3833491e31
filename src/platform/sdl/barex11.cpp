// Full screen without a window manager, through the X library SDL itself
// loaded (looked up at run time, so the game links no X library and runs
// where there is none).
#include "platform/sdl/barex11.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstring>

namespace {

struct Xlib {
    bool looked = false;
    bool found = false;
    Status (*getWindowAttributes)(Display*, Window, XWindowAttributes*) = nullptr;
    int (*moveResizeWindow)(Display*, Window, int, int, unsigned, unsigned) = nullptr;
    Atom (*internAtom)(Display*, const char*, Bool) = nullptr;
    int (*getWindowProperty)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                             unsigned long*, unsigned char**) = nullptr;
    int (*free)(void*) = nullptr;
    int (*flush)(Display*) = nullptr;
};

template <typename Function>
void lookUp(void* library, const char* name, Function& function, bool& found)
{
    function = reinterpret_cast<Function>(SDL_LoadFunction(library, name));
    found = found && function != nullptr;
}

const Xlib& xlib()
{
    static Xlib x;
    if (x.looked)
        return x;
    x.looked = true;
    void* library = SDL_LoadObject("libX11.so.6");
    if (library == nullptr)
        return x;
    bool found = true;
    lookUp(library, "XGetWindowAttributes", x.getWindowAttributes, found);
    lookUp(library, "XMoveResizeWindow", x.moveResizeWindow, found);
    lookUp(library, "XInternAtom", x.internAtom, found);
    lookUp(library, "XGetWindowProperty", x.getWindowProperty, found);
    lookUp(library, "XFree", x.free, found);
    lookUp(library, "XFlush", x.flush, found);
    x.found = found;
    return x;
}

// A window manager that follows the desktop conventions names its check
// window on the root window.
bool windowManagerRuns(Display* display, Window root)
{
    const Xlib& x = xlib();
    const Atom check = x.internAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool told = x.getWindowProperty(display, root, check, 0, 1, False, XA_WINDOW, &type, &format,
                                          &count, &after, &data) == Success &&
                      type == XA_WINDOW && count == 1;
    if (data != nullptr)
        x.free(data);
    return told;
}

}   // namespace

bool fillScreenWithoutWindowManager(SDL_Window* window)
{
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) == 0)
        return true;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return true;
    const Xlib& x = xlib();
    if (!x.found)
        return true;
    Display* display = info.info.x11.display;
    XWindowAttributes real;
    if (x.getWindowAttributes(display, info.info.x11.window, &real) == 0)
        return true;
    int left = 0, top = 0, width = 0, height = 0;
    SDL_GetWindowPosition(window, &left, &top);
    SDL_GetWindowSize(window, &width, &height);
    if (real.x == left && real.y == top && real.width == width && real.height == height)
        return true;
    if (windowManagerRuns(display, real.root))
        return true;   // its answer comes in its own time
    x.moveResizeWindow(display, info.info.x11.window, left, top, static_cast<unsigned>(width),
                       static_cast<unsigned>(height));
    x.flush(display);
    return false;
}
