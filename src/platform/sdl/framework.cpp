// The game framework on SDL2: window and renderer, the frame shown at 60 Hz,
// events to the game's handlers, full screen <-> window, suspend, message
// boxes, held keys and the clock.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/common/softkit.h"
#include "platform/exit.h"
#include "platform/frame.h"
#include "platform/framework.h"
#include "platform/sdl/display.h"
#include "platform/sdl/keys.h"
#include "platform/sdl/sdlinternal.h"
#include "platform/sdl/shutdown.h"

namespace {

const auto programStart = std::chrono::steady_clock::now();

constexpr int32_t theMode = 1;          // the one display mode: 640x480x8
constexpr int32_t startError = 1;       // error codes for takeLastError
constexpr int32_t modeError = 2;
constexpr int32_t warmUpPresents = 10;  // presents before the vsync measurement
constexpr int32_t measuredPresents = 31;
constexpr Uint32 maximiseGraceMs = 500; // maximise events this soon after a switch are its echo

struct Handlers {
    void (*draw)() = nullptr;
    void (*update)() = nullptr;
    void (*keyDown)(const InputEvent&) = nullptr;
    void (*mouseDown)(const InputEvent&) = nullptr;
    void (*modeSwitch)(int32_t, int32_t) = nullptr;
    int32_t (*suspend)(int32_t) = nullptr;
    void (*activate)(int32_t) = nullptr;
};

enum class Pacing { measuring, vsync, timer };

struct Sdl {
    DriverOptions options;
    std::string title;
    Handlers handlers;
    DrawTarget* current = nullptr;     // what startFramework's reference points to
    bool started = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    bool fullScreen = false;
    int32_t borderWidth = 0;           // window decorations, known once windowed
    int32_t borderHeight = 0;
    Uint32 lastSwitch = 0;             // SDL ticks of the last full screen <-> window switch
    bool loopEnding = false;
    bool suspended = false;            // the suspend handler said not to wait
    bool coloursStale = true;
    uint32_t colours[256] = {};
    Pacing pacing = Pacing::timer;
    int32_t presentsSeen = 0;
    int32_t intervalCount = 0;
    double intervals[measuredPresents] = {};
    Uint64 lastPresent = 0;
    double nextTick = 0;               // performance counter value of the next retrace
};

Sdl& sdl()
{
    static Sdl s;
    return s;
}

void setSdlError(int32_t code)
{
    setLastError(code, SDL_GetError());
}

// --- Pacing -----------------------------------------------------------------

int32_t displayRefreshRate()
{
    SDL_DisplayMode mode;
    const int index = SDL_GetWindowDisplayIndex(sdl().window);
    if (index < 0 || SDL_GetDesktopDisplayMode(index, &mode) != 0)
        return 0;
    return mode.refresh_rate;
}

// Vsync is tried where the display says 60 Hz (or says nothing) and kept
// only when the presents really come 1/60 s apart; otherwise our own timer.
void restartPacing()
{
    Sdl& s = sdl();
    const int32_t refresh = displayRefreshRate();
    const bool tryVsync = refresh == 0 || (refresh >= 59 && refresh <= 61);
    SDL_RenderSetVSync(s.renderer, tryVsync ? 1 : 0);
    s.pacing = tryVsync ? Pacing::measuring : Pacing::timer;
    s.presentsSeen = 0;
    s.intervalCount = 0;
    s.lastPresent = 0;
    s.nextTick = 0;
}

double millisecondsBetween(Uint64 from, Uint64 to)
{
    return static_cast<double>(to - from) * 1000.0 / static_cast<double>(SDL_GetPerformanceFrequency());
}

void measurePresent()
{
    Sdl& s = sdl();
    const Uint64 now = SDL_GetPerformanceCounter();
    if (s.lastPresent != 0 && ++s.presentsSeen > warmUpPresents)
        s.intervals[s.intervalCount++] = millisecondsBetween(s.lastPresent, now);
    s.lastPresent = now;
    if (s.intervalCount < measuredPresents)
        return;
    std::nth_element(s.intervals, s.intervals + measuredPresents / 2, s.intervals + measuredPresents);
    if (isSixtyHertz(s.intervals[measuredPresents / 2])) {
        s.pacing = Pacing::vsync;
        return;
    }
    SDL_RenderSetVSync(s.renderer, 0);
    s.pacing = Pacing::timer;
    s.nextTick = 0;
}

// Sleeps until just under a millisecond before the next 1/60 s tick, then
// spins; a sleep alone may oversleep by a scheduler slice. A frame that came
// late starts a new timeline instead of rushing to catch up.
void waitForTick()
{
    Sdl& s = sdl();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const double period = frequency / 60.0;
    const double now = static_cast<double>(SDL_GetPerformanceCounter());
    if (s.nextTick == 0 || now - s.nextTick > period) {
        s.nextTick = now + period;
        return;
    }
    const double sleepUs = (s.nextTick - now) * 1e6 / frequency - 800.0;
    if (sleepUs > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(sleepUs)));
    while (static_cast<double>(SDL_GetPerformanceCounter()) < s.nextTick) {
    }
    s.nextTick += period;
}

// --- Window, renderer and texture --------------------------------------------

bool createTexture()
{
    Sdl& s = sdl();
    if (s.texture != nullptr)
        SDL_DestroyTexture(s.texture);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  frameWidth, frameHeight);
    return s.texture != nullptr;
}

// "-nodirectdraw" asks for SDL's software renderer; otherwise an accelerated
// one, and the software one where none can be had.
bool createRenderer()
{
    Sdl& s = sdl();
    if (s.renderer != nullptr)
        SDL_DestroyRenderer(s.renderer);
    s.texture = nullptr;   // destroyed with its renderer
    s.renderer = nullptr;
    if (s.options.directDraw != 0)
        s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED);
    if (s.renderer == nullptr)
        s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
    if (s.renderer == nullptr)
        return false;
    SDL_RenderSetLogicalSize(s.renderer, frameWidth, frameHeight);
    SDL_RenderSetIntegerScale(s.renderer, SDL_TRUE);
    restartPacing();
    return createTexture();
}

// The largest integer multiple of 640x480 that fits the desktop beside the
// window's decorations.
int32_t chooseWindowScale()
{
    Sdl& s = sdl();
    const int index = s.window != nullptr ? SDL_GetWindowDisplayIndex(s.window) : 0;
    SDL_Rect space{0, 0, frameWidth, frameHeight};
    if (SDL_GetDisplayUsableBounds(std::max(index, 0), &space) != 0)
        SDL_GetDisplayBounds(std::max(index, 0), &space);
    return windowScale(space.w - s.borderWidth, space.h - s.borderHeight);
}

void noteBorders()
{
    Sdl& s = sdl();
    int top = 0, left = 0, bottom = 0, right = 0;
    if (!s.fullScreen && SDL_GetWindowBordersSize(s.window, &top, &left, &bottom, &right) == 0) {
        s.borderWidth = left + right;
        s.borderHeight = top + bottom;
    }
}

void newFrame()
{
    createSoftFrame(frameWidth, frameHeight);
    sdl().current = &softKit().target;
    sdl().coloursStale = true;
}

bool applyFullScreen(bool fullScreen)
{
    Sdl& s = sdl();
    if (fullScreen) {
        noteBorders();
        if (SDL_SetWindowFullscreen(s.window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            return false;
    } else {
        if (SDL_SetWindowFullscreen(s.window, 0) != 0)
            return false;
        if ((SDL_GetWindowFlags(s.window) & SDL_WINDOW_MAXIMIZED) != 0)
            SDL_RestoreWindow(s.window);
        const int32_t scale = chooseWindowScale();
        SDL_SetWindowSize(s.window, frameWidth * scale, frameHeight * scale);
        SDL_SetWindowPosition(s.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    s.fullScreen = fullScreen;
    s.lastSwitch = SDL_GetTicks();
    return true;
}

// Alt+Enter and the maximise button. The switch is offered only to a game
// that can rebuild itself afterwards, i.e. that has a mode-switch handler.
void toggleFullScreen()
{
    Sdl& s = sdl();
    if (s.handlers.modeSwitch == nullptr || s.window == nullptr)
        return;
    if (!applyFullScreen(!s.fullScreen))
        return;
    newFrame();
    restartPacing();
    s.handlers.modeSwitch(s.fullScreen ? 0 : 1, 0);
}

bool createWindow(bool fullScreen)
{
    Sdl& s = sdl();
    const int32_t scale = chooseWindowScale();
    const Uint32 flags = SDL_WINDOW_RESIZABLE | (fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    s.window = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                frameWidth * scale, frameHeight * scale, flags);
    if (s.window == nullptr)
        return false;
    s.fullScreen = fullScreen;
    SDL_SetWindowMinimumSize(s.window, frameWidth, frameHeight);
    if (!createRenderer()) {
        SDL_DestroyWindow(s.window);
        s.window = nullptr;
        return false;
    }
    SDL_StopTextInput();   // key presses only; no text-input events or input method
    return true;
}

void restoreDisplay()
{
    Sdl& s = sdl();
    if (s.window == nullptr)
        return;
    if (s.fullScreen)
        SDL_SetWindowFullscreen(s.window, 0);
    if (s.renderer != nullptr)
        SDL_DestroyRenderer(s.renderer);
    SDL_DestroyWindow(s.window);
    s.window = nullptr;
    s.renderer = nullptr;
    s.texture = nullptr;
    s.fullScreen = false;
}

// --- Events -------------------------------------------------------------------

void confirmExit()
{
    Sdl& s = sdl();
    if (s.fullScreen)
        return;
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
    };
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_WARNING | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT, s.window,
                                 "Confirm Exit", "Are you sure you want to quit?", 2, buttons, nullptr};
    int choice = 0;
    // Without a box to ask, the request to close stands.
    if (SDL_ShowMessageBox(&box, &choice) != 0 || choice == 1)
        s.loopEnding = true;
}

void keyDown(const SDL_KeyboardEvent& key)
{
    const Handlers& handlers = sdl().handlers;
    if (key.repeat != 0)
        return;
    const SDL_Scancode scancode = key.keysym.scancode;
    const bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
    if (enter && (key.keysym.mod & KMOD_ALT) != 0) {
        toggleFullScreen();
        return;
    }
    if (handlers.keyDown == nullptr)
        return;
    // The character in the low byte, the set-1 scan code in the next.
    const int32_t character = characterCode(key.keysym.sym, key.keysym.mod);
    const int32_t set1 = set1ScanCode(scancode);
    handlers.keyDown(InputEvent{static_cast<uint32_t>(character | set1 << 8)});
}

bool handleScreenEvent(const SDL_Event& event);

// The full-screen game lost the screen. With the handler's 1 the loop waits
// here, asleep in SDL_WaitEvent, until the window has the focus again.
void suspendGame()
{
    Sdl& s = sdl();
    if (s.handlers.suspend == nullptr || s.suspended)
        return;
    if (s.handlers.suspend(1) != 1) {
        s.suspended = true;   // keep looping, without drawing, until focus returns
        return;
    }
    SDL_Event event;
    while (SDL_WaitEvent(&event) != 0) {
        if (handleScreenEvent(event))
            continue;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            break;
    }
    s.handlers.suspend(2);
}

void resumeGame()
{
    Sdl& s = sdl();
    if (!s.suspended)
        return;
    s.suspended = false;
    s.handlers.suspend(2);
}

void windowEvent(const SDL_WindowEvent& window)
{
    Sdl& s = sdl();
    switch (window.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (s.fullScreen)
            suspendGame();
        else if (s.handlers.activate != nullptr)
            s.handlers.activate(0);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        if (s.fullScreen)
            suspendGame();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        resumeGame();
        if (!s.fullScreen && s.handlers.activate != nullptr)
            s.handlers.activate(1);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        if (!s.fullScreen && SDL_GetTicks() - s.lastSwitch > maximiseGraceMs)
            toggleFullScreen();
        break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        restartPacing();
        break;
    default:
        break;
    }
}

// Events that keep the display alive, also handled while suspended.
bool handleScreenEvent(const SDL_Event& event)
{
    Sdl& s = sdl();
    if (event.type == SDL_RENDER_TARGETS_RESET) {
        if (s.renderer != nullptr && !createTexture())
            abortWithMessage(SDL_GetError());
        return true;
    }
    if (event.type == SDL_RENDER_DEVICE_RESET) {
        if (s.window != nullptr && !createRenderer())
            abortWithMessage(SDL_GetError());
        return true;
    }
    return false;
}

void handleEvent(const SDL_Event& event)
{
    const Handlers& handlers = sdl().handlers;
    if (handleScreenEvent(event))
        return;
    switch (event.type) {
    case SDL_QUIT:
        confirmExit();
        break;
    case SDL_KEYDOWN:
        keyDown(event.key);
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (handlers.mouseDown != nullptr)
            handlers.mouseDown(InputEvent{event.button.button});
        break;
    case SDL_WINDOWEVENT:
        windowEvent(event.window);
        break;
    default:
        break;
    }
}

// Without any display SDL 2.26 falls back to its offscreen driver, where the
// game would run unseen forever; that counts as no display unless asked for.
bool onlyOffscreen()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    return driver != nullptr && SDL_strcmp(driver, "offscreen") == 0 &&
           (wanted == nullptr || SDL_strcasecmp(wanted, "offscreen") != 0);
}

}  // namespace

// --- Inner state for tests ------------------------------------------------------

SDL_Window* sdlWindow() { return sdl().window; }
SDL_Renderer* sdlRenderer() { return sdl().renderer; }
bool sdlFullScreen() { return sdl().fullScreen; }

const char* sdlPacingName()
{
    switch (sdl().pacing) {
    case Pacing::measuring: return "measuring";
    case Pacing::vsync: return "vsync";
    case Pacing::timer: return "timer";
    }
    return "timer";
}

// --- The framework ---------------------------------------------------------------

void setDisplayDrivers(const DriverOptions& options)
{
    sdl().options = options;
}

DrawTarget* const* startFramework(const char* title)
{
    Sdl& s = sdl();
    // Ctrl+C in the terminal ends the game as any program; SDL would turn it
    // into a close request, which full screen ignores.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (!s.started && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        setSdlError(startError);
        return nullptr;
    }
    if (!s.started && onlyOffscreen()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        setLastError(startError, "No available video device");
        return nullptr;
    }
    s.started = true;
    s.title = title != nullptr ? title : "";
    return &s.current;
}

void setDrawHandler(void (*handler)()) { sdl().handlers.draw = handler; }
void setUpdateHandler(void (*handler)()) { sdl().handlers.update = handler; }
void setKeyDownHandler(void (*handler)(const InputEvent&)) { sdl().handlers.keyDown = handler; }
void setMouseDownHandler(void (*handler)(const InputEvent&)) { sdl().handlers.mouseDown = handler; }
void setModeSwitchHandler(void (*handler)(int32_t, int32_t)) { sdl().handlers.modeSwitch = handler; }
void setSuspendHandler(int32_t (*handler)(int32_t)) { sdl().handlers.suspend = handler; }
void setActivateHandler(void (*handler)(int32_t)) { sdl().handlers.activate = handler; }

int32_t findDisplayMode(DisplayMode* mode, int32_t width, int32_t height, int32_t bitsPerPixel)
{
    // The frame is ours, in memory, so 640x480x8 exists on every display.
    if (mode == nullptr || width != frameWidth || height != frameHeight || bitsPerPixel != 8)
        return 0;
    mode->id = theMode;
    return 1;
}

int32_t setDisplayMode(DisplayMode mode, int32_t windowed, int32_t, int32_t)
{
    Sdl& s = sdl();
    if (!s.started || mode.id != theMode) {
        setLastError(modeError, "No such display mode");
        return 0;
    }
    const bool fullScreen = windowed == 0;
    if (s.window == nullptr) {
        if (!createWindow(fullScreen)) {
            setSdlError(modeError);
            return 0;
        }
    } else if (fullScreen != s.fullScreen) {
        if (!applyFullScreen(fullScreen)) {
            setSdlError(modeError);
            return 0;
        }
        restartPacing();
    }
    newFrame();
    return 1;
}

int32_t runLoop()
{
    Sdl& s = sdl();
    s.loopEnding = false;
    while (!s.loopEnding) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0)
            handleEvent(event);
        if (s.handlers.update != nullptr)
            s.handlers.update();
        if (s.suspended)
            SDL_WaitEventTimeout(nullptr, 100);   // nothing to draw: sleep until an event
        else if (s.handlers.draw != nullptr)
            s.handlers.draw();
    }
    restoreDisplay();
    return 0;
}

void closeDisplay()
{
    restoreDisplay();
}

void endLoop()
{
    sdl().loopEnding = true;
}

void abortWithMessage(const char* text)
{
    Sdl& s = sdl();
    if (s.window != nullptr && s.fullScreen)
        SDL_SetWindowFullscreen(s.window, 0);
    std::fputs(text, stderr);
    if (std::strlen(text) == 0 || text[std::strlen(text) - 1] != '\n')
        std::fputc('\n', stderr);
    std::fflush(stderr);
    // Fails without a display; the error stream has the text then.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "Fatal Error!", text, s.window);
    endProgram(exitFatal);
}

int32_t keyHeld(int32_t scanCode)
{
    int keys = 0;
    const uint8_t* state = SDL_GetKeyboardState(&keys);
    return set1KeyHeld(state, keys, scanCode);
}

int32_t millisecondClock()
{
    const auto elapsed = std::chrono::steady_clock::now() - programStart;
    return static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void showFrame(int32_t waitForRetrace)
{
    Sdl& s = sdl();
    if (latchDisplayPalette() || s.coloursStale) {
        buildColourTable(softKit().displayPalette, s.colours);
        s.coloursStale = false;
    }
    if (s.renderer == nullptr || s.texture == nullptr || s.current == nullptr)
        return;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(s.texture, nullptr, &pixels, &pitch) == 0) {
        const DrawTarget& frame = *s.current;
        convertFrame(frame.pixels, frame.bytesPerLine, frameWidth, frameHeight, s.colours,
                     static_cast<uint8_t*>(pixels), pitch);
        SDL_UnlockTexture(s.texture);
    }
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
    if (waitForRetrace != 0 && s.pacing == Pacing::timer)
        waitForTick();
    SDL_RenderPresent(s.renderer);
    if (waitForRetrace != 0 && s.pacing == Pacing::measuring)
        measurePresent();
}
