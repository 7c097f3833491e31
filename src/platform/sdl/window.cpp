// The game's one window on SDL: its size, the switch between full screen
// and a window, and the time after a switch while a window manager (or
// none) settles it.
#include "platform/sdl/window.h"

#include <SDL.h>

#include <algorithm>

#include "platform/sdl/barex11.h"
#include "platform/sdl/display.h"
#include "platform/sdl/present.h"
#include "platform/sdl/showwindow.h"
#include "platform/sdl/windowicon.h"

namespace {

constexpr Uint32 fitWindowMs = 2000;   // how long after a switch the window manager may add decorations
constexpr Uint32 showWaitMs = 2000;    // how long the start waits for the window to be shown
// Decorations assumed until the window manager tells them (it does not
// while the window is full screen): a title bar and thin borders.
constexpr int32_t guessedBorderWidth = 8;
constexpr int32_t guessedBorderHeight = 40;

struct WindowState {
    SDL_Window* window = nullptr;
    bool fullScreen = false;
    bool bordersKnown = false;   // window decorations, known once windowed
    int32_t borderWidth = guessedBorderWidth;
    int32_t borderHeight = guessedBorderHeight;
    Uint32 lastSwitch = 0;   // SDL ticks of the last full screen <-> window switch
    bool fitting = false;    // the window's size still follows its decorations
    bool filling = false;    // full screen still to be carried out without a window manager
    bool showing = false;    // the new window not shown yet: the loop asks on
};

WindowState& window()
{
    static WindowState w;
    return w;
}

// The largest integer multiple of 640x480 whose window, decorations
// included, fits the desktop's usable area (without panels and docks).
int32_t chooseWindowScale()
{
    WindowState& s = window();
    const int index = std::max(s.window != nullptr ? SDL_GetWindowDisplayIndex(s.window) : 0, 0);
    SDL_Rect space{0, 0, frameWidth, frameHeight};
    if (SDL_GetDisplayUsableBounds(index, &space) != 0)
        SDL_GetDisplayBounds(index, &space);
    return windowScale(space.w, space.h, s.borderWidth, s.borderHeight);
}

// Reads the decorations of the window; true when they changed. A window
// manager tells them only some time after the window is shown.
bool noteBorders()
{
    WindowState& s = window();
    int top = 0, left = 0, bottom = 0, right = 0;
    if (s.fullScreen || SDL_GetWindowBordersSize(s.window, &top, &left, &bottom, &right) != 0)
        return false;
    if (top + left + bottom + right == 0)
        return false;   // not told yet
    const bool changed = !s.bordersKnown || left + right != s.borderWidth || top + bottom != s.borderHeight;
    s.bordersKnown = true;
    s.borderWidth = left + right;
    s.borderHeight = top + bottom;
    return changed;
}

void sizeWindow()
{
    WindowState& s = window();
    const int32_t scale = chooseWindowScale();
    SDL_SetWindowSize(s.window, frameWidth * scale, frameHeight * scale);
    SDL_SetWindowPosition(s.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

// For a while after a window appears, its size follows the decorations as
// the window manager reports them. A window that no manager decorated in
// that time has none.
void fitToDecorations()
{
    WindowState& s = window();
    if (!s.fitting)
        return;
    if (s.fullScreen) {
        s.fitting = false;
        return;
    }
    if (SDL_GetTicks() - s.lastSwitch > fitWindowMs) {
        s.fitting = false;
        if (s.bordersKnown)
            return;
        s.bordersKnown = true;
        s.borderWidth = 0;
        s.borderHeight = 0;
    } else if (!noteBorders()) {
        return;
    }
    int width = 0, height = 0;
    SDL_GetWindowSize(s.window, &width, &height);
    if (width != frameWidth * chooseWindowScale())
        sizeWindow();
}

// Full screen is the window manager's to carry out; where none runs, the
// window is made as large as the desktop here, for a while after a switch.
void fillScreen()
{
    WindowState& s = window();
    if (!s.filling)
        return;
    if (!s.fullScreen || SDL_GetTicks() - s.lastSwitch > fitWindowMs ||
        fillScreenWithoutWindowManager(s.window))
        s.filling = false;
}

// The mouse has nothing to do in the game: hidden over the full screen,
// shown over a window, where it goes to other programs.
void showCursorFor(bool fullScreen)
{
    SDL_ShowCursor(fullScreen ? SDL_DISABLE : SDL_ENABLE);
}

// A new window is shown before the game goes on, within showWaitMs; one
// that a window manager has not shown by then is shown from the loop once
// it is. Its switch counts from then.
void showNewWindow()
{
    WindowState& s = window();
    askToShowWindow(s.window, s.fullScreen);
    const Uint32 asked = SDL_GetTicks();
    while (!windowShown(s.window) && SDL_GetTicks() - asked < showWaitMs)
        SDL_Delay(10);
    s.showing = !windowShown(s.window);
    s.lastSwitch = SDL_GetTicks();
}

}   // namespace

bool applyFullScreen(bool fullScreen)
{
    WindowState& s = window();
    if (fullScreen) {
        noteBorders();
        if (SDL_SetWindowFullscreen(s.window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            return false;
    } else {
        if (SDL_SetWindowFullscreen(s.window, 0) != 0)
            return false;
        if ((SDL_GetWindowFlags(s.window) & SDL_WINDOW_MAXIMIZED) != 0)
            SDL_RestoreWindow(s.window);
        sizeWindow();
    }
    s.fullScreen = fullScreen;
    s.lastSwitch = SDL_GetTicks();
    s.fitting = !fullScreen;
    s.filling = fullScreen;
    showCursorFor(fullScreen);
    return true;
}

// True once the window is on the screen.
bool windowOnScreen()
{
    WindowState& s = window();
    if (s.showing && windowShown(s.window)) {
        s.showing = false;
        s.lastSwitch = SDL_GetTicks();
    }
    return !s.showing;
}

// The window is made hidden and shown only once it is complete: the
// renderer may make it anew, and showing it is ours to bound in time.
bool createWindow(const char* title, bool fullScreen, bool accelerated)
{
    WindowState& s = window();
    const int32_t scale = chooseWindowScale();
    const Uint32 flags =
        SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN | (fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    s.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, frameWidth * scale,
                                frameHeight * scale, flags);
    if (s.window == nullptr)
        return false;
    s.fullScreen = fullScreen;
    s.fitting = !fullScreen;
    s.filling = fullScreen;
    showCursorFor(fullScreen);
    SDL_SetWindowMinimumSize(s.window, frameWidth, frameHeight);
    setWindowIcon(s.window);
    if (!openPresenter(s.window, accelerated)) {
        SDL_DestroyWindow(s.window);
        s.window = nullptr;
        return false;
    }
    SDL_StopTextInput();   // key presses only; no text-input events or input method
    showNewWindow();
    return true;
}

void restoreDisplay()
{
    WindowState& s = window();
    if (s.window == nullptr)
        return;
    if (s.fullScreen)
        SDL_SetWindowFullscreen(s.window, 0);
    closePresenter();
    SDL_DestroyWindow(s.window);
    s.window = nullptr;
    s.fullScreen = false;
    showCursorFor(false);
}

SDL_Window* gameWindow()
{
    return window().window;
}

bool gameWindowFullScreen()
{
    return window().fullScreen;
}

Uint32 ticksSinceSwitch()
{
    return SDL_GetTicks() - window().lastSwitch;
}

void fitWindow()
{
    fitToDecorations();
    fillScreen();
}
