// The few X library calls the SDL platform makes itself, through the X
// library SDL loaded (looked up at run time, so the game links no X library
// and runs where there is none).
#pragma once
#include <SDL_syswm.h>

struct Xlib {
    bool found = false;   // every function below is there
    Status (*getWindowAttributes)(Display*, Window, XWindowAttributes*) = nullptr;
    int (*moveResizeWindow)(Display*, Window, int, int, unsigned, unsigned) = nullptr;
    int (*mapRaised)(Display*, Window) = nullptr;
    Atom (*internAtom)(Display*, const char*, Bool) = nullptr;
    int (*getWindowProperty)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                             unsigned long*, unsigned char**) = nullptr;
    int (*changeProperty)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int) = nullptr;
    int (*free)(void*) = nullptr;
    int (*flush)(Display*) = nullptr;
};

const Xlib& xlib();

// The X display and window behind an SDL window, when it is one of X11's
// and the X library is there to use; false otherwise.
bool x11Window(SDL_Window* window, Display*& display, Window& xWindow);
