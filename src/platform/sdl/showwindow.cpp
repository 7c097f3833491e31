#include "platform/sdl/showwindow.h"

#include <SDL.h>

#include "platform/sdl/xlib.h"

namespace {

constexpr Uint32 askAgainMs = 200;   // a request a window manager dropped is made again this often

Uint32 askedAt = 0;

void mapWindow(Display* display, Window xWindow)
{
    xlib().mapRaised(display, xWindow);
    xlib().flush(display);
    askedAt = SDL_GetTicks();
}

// The desktop conventions' way to ask for full screen before the window is
// mapped: the window manager reads the state when it takes the window on.
void markFullScreen(Display* display, Window xWindow)
{
    const Xlib& x = xlib();
    const Atom state = x.internAtom(display, "_NET_WM_STATE", False);
    const Atom fullScreen = x.internAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    x.changeProperty(display, xWindow, state, XA_ATOM, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*>(&fullScreen), 1);
}

}   // namespace

void askToShowWindow(SDL_Window* window, bool fullScreen)
{
    Display* display = nullptr;
    Window xWindow = None;
    if (!x11Window(window, display, xWindow)) {
        SDL_ShowWindow(window);   // Wayland, KMS and the others: SDL's own way
        return;
    }
    if (fullScreen)
        markFullScreen(display, xWindow);
    mapWindow(display, xWindow);
}

bool windowShown(SDL_Window* window)
{
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) != 0)
        return true;
    Display* display = nullptr;
    Window xWindow = None;
    if (!x11Window(window, display, xWindow)) {
        SDL_ShowWindow(window);
        return true;
    }
    XWindowAttributes attributes;
    if (xlib().getWindowAttributes(display, xWindow, &attributes) != 0 &&
        attributes.map_state != IsUnmapped) {
        SDL_ShowWindow(window);   // mapped already: SDL only takes note
        return true;
    }
    if (SDL_GetTicks() - askedAt >= askAgainMs)
        mapWindow(display, xWindow);
    return false;
}
