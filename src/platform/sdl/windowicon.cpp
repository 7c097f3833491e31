// The window's icon, painted at start-up rather than loaded, since the game
// reads nothing but its data files.
#include "platform/sdl/windowicon.h"

#include <SDL_surface.h>

#include "platform/icon/icon.h"

void setWindowIcon(SDL_Window* window)
{
    constexpr int32_t size = 64;
    std::vector<uint8_t> pixels = paintIcon(size);
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), size, size, 32, size * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon == nullptr)
        return;
    SDL_SetWindowIcon(window, icon);   // copies the pixels
    SDL_FreeSurface(icon);
}
