// What tests and diagnostics may see of the SDL framework's inner state.
// Not for game code.
#pragma once
#include <SDL_render.h>
#include <SDL_surface.h>
#include <SDL_video.h>

#include "platform/sdl/present.h"

SDL_Window* sdlWindow();
// The renderer where the GPU scales the frame, else none.
SDL_Renderer* sdlRenderer();
// The window's surface where the frame is drawn into it in software, else none.
SDL_Surface* sdlWindowSurface();
bool sdlFullScreen();
// "measuring", "vsync" or "timer": how showFrame(1) keeps 60 Hz right now.
const char* sdlPacingName();
// The renderer and the way the frame takes to the screen, in words.
const char* sdlDisplayPath();
// Time spent converting, presenting and waiting so far.
const PresentTimes& sdlPresentTimes();
// Before the display mode is set: true keeps an accelerated renderer even
// where it rasterises in software, to compare that way with drawing into
// the window.
void sdlKeepRendererAlways(bool always);
