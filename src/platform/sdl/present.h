// How the finished frame reaches the screen on SDL, with the overlay on
// top, and the 60 Hz pacing.
//
// The picture fills the largest 4:3 rectangle of the window by the sharp
// fit (sharpfit.h), or with whole scales only at the largest that fits.
// Two ways. Where a GPU scales, the frame goes into a 640x480 streaming
// texture that the renderer scales to the window for free (by nearest
// neighbour into a target at the whole factor, then smoothly). Where
// scaling would run on the processor (SDL's software renderer, or OpenGL on
// Mesa's llvmpipe or softpipe, as on machines without a GPU), the frame is
// scaled while it is converted through the palette, straight into the
// window's own surface, and only the picture's rectangle is sent to the
// display.
#pragma once
#include <SDL_events.h>
#include <SDL_render.h>
#include <SDL_video.h>

#include <cstdint>

#include "platform/frame.h"

// Opens the way to the screen for the window. allowAccelerated false
// ("-nodirectdraw") asks for drawing in software. False when neither way works.
bool openPresenter(SDL_Window* window, bool allowAccelerated);
void closePresenter();

// Shows the frame through the display palette (256 x blue, green, red,
// reserved) and the overlay over it; paletteChanged when it differs from
// the last frame's. With waitForRetrace, paced to 60 Hz; without, at once
// (the same frame again, for the overlay of a paused game).
void presentFrame(const DrawTarget& frame, const uint8_t* palette, bool paletteChanged, bool waitForRetrace);

// Starts measuring the display's rate anew (after a switch or a move to
// another display).
void restartPacing();

// Render resets and window changes. Render target and device resets are
// the presenter's alone (handled, or failed when nothing could be made anew);
// window events go on to the framework as well.
enum class PresenterEvent { notMine, handled, failed };
PresenterEvent presenterEvent(const SDL_Event& event);

// With true, the next opening keeps an accelerated renderer even where it
// rasterises in software: the way taken before, for comparing the two.
void keepRendererAlways(bool always);

// With true, whole scales only (the largest that fits) instead of the sharp fit.
void presentWholeScales(bool whole);

SDL_Renderer* presenterRenderer();
// The window's surface while the frame is drawn into it, else none.
SDL_Surface* presenterSurface();
// "measuring", "vsync" or "timer".
const char* presenterPacingName();
// The renderer and the way taken, e.g. "opengl, llvmpipe (...): drawn into the window".
const char* presenterDescription();

// Processor time of the presents so far, for the benchmark.
struct PresentTimes {
    int64_t frames = 0;
    double convertMs = 0;   // palette conversion (and scaling)
    double presentMs = 0;   // handing the picture to the display
    double waitMs = 0;      // the frame timer's wait, asleep
};
const PresentTimes& presenterTimes();
