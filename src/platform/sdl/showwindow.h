// Showing a new window without waiting on the window manager. On X11,
// SDL_ShowWindow maps the window and then waits, with no time limit, for
// the server to say it is mapped; a window manager that is starting at that
// moment may drop the request, and the program would wait forever. Here the
// window is mapped through the X library, asked again while it is not, and
// SDL is told only once it is there, when it has nothing left to wait for.
// A full-screen window is marked so before it is mapped, so that the window
// manager shows it full screen from the start, never decorated first.
#pragma once
#include <SDL_video.h>

// Asks for the hidden window to be shown, full screen when fullScreen says.
void askToShowWindow(SDL_Window* window, bool fullScreen);

// True once the window is shown; until then asks again every so often.
// Never waits.
bool windowShown(SDL_Window* window);
