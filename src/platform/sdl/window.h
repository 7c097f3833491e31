// The game's one SDL window, for the framework: made hidden and shown only
// once complete, the largest whole multiple of 640x480 that fits the
// desktop with its decorations, switched between full screen and a window.
#pragma once
#include <SDL_video.h>
#include <cstdint>

// The window, null while there is none, and whether it is full screen.
SDL_Window* gameWindow();
bool gameWindowFullScreen();

// Makes the window with its presenter (an accelerated renderer when asked
// and worth it) and shows it within a bound; false with SDL's error.
bool createWindow(const char* title, bool fullScreen, bool accelerated);
// Full screen or a window; false, with nothing changed, when SDL refuses.
bool applyFullScreen(bool fullScreen);
// True once the window is on the screen.
bool windowOnScreen();
// Once a turn while the window is on the screen: for a while after a
// switch its size follows the decorations the window manager reports, and
// where no window manager carries out full screen, the window is made as
// large as the desktop.
void fitWindow();
// SDL ticks since the last switch, or since the window was shown.
Uint32 ticksSinceSwitch();
// Leaves full screen and destroys the window and its presenter.
void restoreDisplay();
