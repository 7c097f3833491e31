// Full screen without a window manager, through the X library SDL itself
// loaded.
#include "platform/sdl/barex11.h"

#include <SDL.h>

#include "platform/sdl/xlib.h"

namespace {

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
    Display* display = nullptr;
    Window xWindow = None;
    if (!x11Window(window, display, xWindow))
        return true;
    const Xlib& x = xlib();
    XWindowAttributes real;
    if (x.getWindowAttributes(display, xWindow, &real) == 0)
        return true;
    int left = 0, top = 0, width = 0, height = 0;
    SDL_GetWindowPosition(window, &left, &top);
    SDL_GetWindowSize(window, &width, &height);
    if (real.x == left && real.y == top && real.width == width && real.height == height)
        return true;
    if (windowManagerRuns(display, real.root))
        return true;   // its answer comes in its own time
    x.moveResizeWindow(display, xWindow, left, top, static_cast<unsigned>(width),
                       static_cast<unsigned>(height));
    x.flush(display);
    return false;
}
