// What tests and diagnostics may see of the SDL framework's inner state.
// Not for game code.
#pragma once
#include <SDL_render.h>
#include <SDL_video.h>

SDL_Window* sdlWindow();
SDL_Renderer* sdlRenderer();
bool sdlFullScreen();
// "measuring", "vsync" or "timer": how showFrame(1) keeps 60 Hz right now.
const char* sdlPacingName();
