// Full screen on an X display that no window manager runs. SDL asks the
// window manager for full screen and, whether or not one answers, takes the
// window for as large as the desktop from then on: its surface and its
// renderer's output are desktop-sized while the X window keeps its old size,
// which then shows only a corner of the picture. Without a window manager we
// make the X window that size ourselves, as nobody else will.
#pragma once
#include <SDL_video.h>

// On X11 with no window manager, and the window full screen, moves and sizes
// the X window to where SDL takes it to be. True once the X window is there
// or there is nothing to mend (another video driver, a window manager that
// carries out the request itself, no X library to ask); false while waiting
// for the X server to carry out our request.
bool fillScreenWithoutWindowManager(SDL_Window* window);
