// The window's icon, the same picture as the desktop entry's.
#pragma once
#include <SDL_video.h>

// Sets the icon of a new window; a failure leaves the window manager's default.
void setWindowIcon(SDL_Window* window);
