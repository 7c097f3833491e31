// The game framework on SDL2: the window and its size, the frame shown (by
// present.cpp), events to the game's handlers, full screen <-> window, pause,
// suspend, message boxes, held keys and the clock.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/common/handlers.h"
#include "platform/common/loopturn.h"
#include "platform/common/pauseclock.h"
#include "platform/common/softkit.h"
#include "platform/exit.h"
#include "platform/frame.h"
#include "platform/framework.h"
#include "platform/sdl/barex11.h"
#include "platform/sdl/display.h"
#include "platform/sdl/keys.h"
#include "platform/sdl/overlayview.h"
#include "platform/sdl/present.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdlinternal.h"
#include "platform/sdl/showwindow.h"
#include "platform/sdl/shutdown.h"
#include "platform/sdl/soundpause.h"
#include "platform/sdl/windowicon.h"

namespace {

const auto programStart = std::chrono::steady_clock::now();

constexpr int32_t theMode = 1;      // the one display mode: 640x480x8
constexpr int32_t startError = 1;   // error codes for takeLastError
constexpr int32_t modeError = 2;
constexpr Uint32 maximiseGraceMs = 500;   // maximise events this soon after a switch are its echo
constexpr Uint32 fitWindowMs = 2000;      // how long after a switch the window manager may add decorations
constexpr Uint32 showWaitMs = 2000;       // how long the start waits for the window to be shown
constexpr int64_t pausedWakeMs = 500;     // a paused game shows its picture again at least this often
// Decorations assumed until the window manager tells them (it does not
// while the window is full screen): a title bar and thin borders.
constexpr int32_t guessedBorderWidth = 8;
constexpr int32_t guessedBorderHeight = 40;

struct Sdl {
    DriverOptions options;
    bool startInWindow = false;   // --window
    bool wholeScales = false;     // --integer-scale
    std::string title;
    TurnInput input;                 // the next turn's, from the events so far
    DrawTarget* current = nullptr;   // what startFramework's reference points to
    bool started = false;
    SDL_Window* window = nullptr;
    bool fullScreen = false;
    bool bordersKnown = false;   // window decorations, known once windowed
    int32_t borderWidth = guessedBorderWidth;
    int32_t borderHeight = guessedBorderHeight;
    Uint32 lastSwitch = 0;   // SDL ticks of the last full screen <-> window switch
    bool fitting = false;    // the window's size still follows its decorations
    bool filling = false;    // full screen still to be carried out without a window manager
    bool showing = false;    // the new window not shown yet: the loop asks on
    bool loopEnding = false;
    bool suspended = false;        // the suspend handler said not to wait
    bool paused = false;           // P or Pause: no loop turn runs
    PauseClock clock;              // the game's clock, which a pause holds
    int32_t turnsPerPicture = 1;   // setTurnPace
    int32_t picturesPerTurn = 1;
    int32_t turnsUnshown = 0;      // frames drawn since the last picture
    bool paletteUnshown = false;   // a palette change among them
};

Sdl& sdl()
{
    static Sdl s;
    return s;
}

int64_t realMs()
{
    const auto elapsed = std::chrono::steady_clock::now() - programStart;
    return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
}

void setSdlError(int32_t code)
{
    setLastError(code, SDL_GetError());
}

// --- Window ---------------------------------------------------------------------

// The largest integer multiple of 640x480 whose window, decorations
// included, fits the desktop's usable area (without panels and docks).
int32_t chooseWindowScale()
{
    Sdl& s = sdl();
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
    Sdl& s = sdl();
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
    Sdl& s = sdl();
    const int32_t scale = chooseWindowScale();
    SDL_SetWindowSize(s.window, frameWidth * scale, frameHeight * scale);
    SDL_SetWindowPosition(s.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

// For a while after a window appears, its size follows the decorations as
// the window manager reports them. A window that no manager decorated in
// that time has none.
void fitWindow()
{
    Sdl& s = sdl();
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
    Sdl& s = sdl();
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

void newFrame()
{
    createSoftFrame(frameWidth, frameHeight);
    sdl().current = &softKit().target;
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
        sizeWindow();
    }
    s.fullScreen = fullScreen;
    s.lastSwitch = SDL_GetTicks();
    s.fitting = !fullScreen;
    s.filling = fullScreen;
    showCursorFor(fullScreen);
    return true;
}

// Alt+Enter and the maximise button, at the start of the next turn. The
// loop turn offers the switch only to a game that can rebuild itself
// afterwards, i.e. that has a mode-switch handler.
int32_t switchDisplay()
{
    Sdl& s = sdl();
    if (s.window == nullptr || !applyFullScreen(!s.fullScreen))
        return -1;
    newFrame();
    restartPacing();
    return s.fullScreen ? 0 : 1;
}

// A new window is shown before the game goes on, within showWaitMs; one
// that a window manager has not shown by then is shown from the loop once
// it is. Its switch counts from then.
void showNewWindow()
{
    Sdl& s = sdl();
    askToShowWindow(s.window, s.fullScreen);
    const Uint32 asked = SDL_GetTicks();
    while (!windowShown(s.window) && SDL_GetTicks() - asked < showWaitMs)
        SDL_Delay(10);
    s.showing = !windowShown(s.window);
    s.lastSwitch = SDL_GetTicks();
}

// True once the window is on the screen.
bool windowOnScreen()
{
    Sdl& s = sdl();
    if (s.showing && windowShown(s.window)) {
        s.showing = false;
        s.lastSwitch = SDL_GetTicks();
    }
    return !s.showing;
}

// The window is made hidden and shown only once it is complete: the
// renderer may make it anew, and showing it is ours to bound in time.
bool createWindow(bool fullScreen)
{
    Sdl& s = sdl();
    const int32_t scale = chooseWindowScale();
    const Uint32 flags =
        SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN | (fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    s.window = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                frameWidth * scale, frameHeight * scale, flags);
    if (s.window == nullptr)
        return false;
    s.fullScreen = fullScreen;
    s.fitting = !fullScreen;
    s.filling = fullScreen;
    showCursorFor(fullScreen);
    SDL_SetWindowMinimumSize(s.window, frameWidth, frameHeight);
    setWindowIcon(s.window);
    if (!openPresenter(s.window, s.options.directDraw != 0)) {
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
    Sdl& s = sdl();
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
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_WARNING | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                                 s.window,
                                 "Confirm Exit",
                                 "Are you sure you want to quit?",
                                 2,
                                 buttons,
                                 nullptr};
    int choice = 0;
    // Without a box to ask, the request to close stands.
    if (SDL_ShowMessageBox(&box, &choice) != 0 || choice == 1)
        s.loopEnding = true;
}

bool handleScreenEvent(const SDL_Event& event);
void handleEvent(const SDL_Event& event);

// --- Pause ----------------------------------------------------------------------

// A pause holds the whole loop: no turn runs, so the robots, the frame
// counter, the frame-rate count and the turn clock all wait; the game's
// clock stands still, the sound is held, and the overlay says "Paused".
void setPaused(bool paused)
{
    Sdl& s = sdl();
    if (paused == s.paused)
        return;
    s.paused = paused;
    sdlOverlay().paused = paused;
    pauseAllSound(paused);
    if (paused) {
        pauseClock(s.clock, realMs());
    } else {
        resumeClock(s.clock, realMs());
        restartPacing();   // the presents before the pause say nothing of the display now
    }
}

// One round of the loop while paused: the last frame shown again with the
// overlay, then asleep until an event, or until the overlay changes by
// itself (a note running out).
void holdPaused()
{
    Sdl& s = sdl();
    if (s.current != nullptr)
        presentFrame(*s.current, softKit().displayPalette, false, false);
    const int64_t next = overlayNextChangeMs();
    const int64_t wait =
        next < 0 ? pausedWakeMs : std::clamp<int64_t>(next - overlayClockMs(), 1, pausedWakeMs);
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(wait)) != 0)
        handleEvent(event);
}

// --- Keys -------------------------------------------------------------------------

bool pauseKey(const SDL_Keysym& key)
{
    return key.scancode == SDL_SCANCODE_PAUSE || key.sym == SDLK_p;
}

// While paused only Esc and Alt+Enter reach the game, and they end the
// pause: the turn after it quits or switches, as at any other time.
bool endsPause(const SDL_Keysym& key, bool altEnter)
{
    return key.scancode == SDL_SCANCODE_ESCAPE || altEnter;
}

// A key press joins the next turn's presses; Alt+Enter asks for its mode
// switch. The screenshot and the pause keys are the platform's: the game
// never sees them.
void keyPressed(const SDL_KeyboardEvent& key)
{
    Sdl& s = sdl();
    TurnInput& input = s.input;
    if (key.repeat != 0)
        return;
    const SDL_Scancode scancode = key.keysym.scancode;
    if (scancode == SDL_SCANCODE_F12 || scancode == SDL_SCANCODE_PRINTSCREEN) {
        takeScreenshot();   // a picture only: the game never sees the key
        return;
    }
    if (pauseKey(key.keysym)) {
        setPaused(!s.paused);
        return;
    }
    const bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
    const bool altEnter = enter && (key.keysym.mod & KMOD_ALT) != 0;
    if (s.paused) {
        if (!endsPause(key.keysym, altEnter))
            return;
        setPaused(false);
    }
    if (altEnter) {
        input.modeSwitch = true;
        return;
    }
    // The character in the low byte, the set-1 scan code in the next.
    const int32_t character = characterCode(key.keysym.sym, key.keysym.mod);
    const int32_t set1 = set1ScanCode(scancode);
    input.presses.push_back(character | set1 << 8);
}

// The full-screen game lost the screen. With the handler's 1 the loop waits
// here, asleep in SDL_WaitEvent, until the window has the focus again.
void suspendGame()
{
    Sdl& s = sdl();
    const FrameworkHandlers& handlers = frameworkHandlers();
    if (handlers.suspend == nullptr || s.suspended)
        return;
    if (handlers.suspend(1) != 1) {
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
    handlers.suspend(2);
}

void resumeGame()
{
    Sdl& s = sdl();
    if (!s.suspended)
        return;
    s.suspended = false;
    frameworkHandlers().suspend(2);
}

void windowEvent(const SDL_WindowEvent& window)
{
    Sdl& s = sdl();
    const FrameworkHandlers& handlers = frameworkHandlers();
    switch (window.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (s.fullScreen)
            suspendGame();
        else if (handlers.activate != nullptr)
            handlers.activate(0);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        if (s.fullScreen)
            suspendGame();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        resumeGame();
        if (!s.fullScreen && handlers.activate != nullptr)
            handlers.activate(1);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        if (!s.fullScreen && SDL_GetTicks() - s.lastSwitch > maximiseGraceMs)
            s.input.modeSwitch = true;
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
    switch (presenterEvent(event)) {
    case PresenterEvent::handled:
        return true;
    case PresenterEvent::failed:
        abortWithMessage(SDL_GetError());
        return true;
    case PresenterEvent::notMine:
        break;
    }
    return false;
}

void handleEvent(const SDL_Event& event)
{
    const FrameworkHandlers& handlers = frameworkHandlers();
    if (handleScreenEvent(event))
        return;
    switch (event.type) {
    case SDL_QUIT:
        confirmExit();
        break;
    case SDL_KEYDOWN:
        keyPressed(event.key);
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

}   // namespace

// --- Inner state for tests ------------------------------------------------------

SDL_Window* sdlWindow()
{
    return sdl().window;
}
SDL_Renderer* sdlRenderer()
{
    return presenterRenderer();
}
SDL_Surface* sdlWindowSurface()
{
    return presenterSurface();
}
bool sdlFullScreen()
{
    return sdl().fullScreen;
}
const char* sdlPacingName()
{
    return presenterPacingName();
}
const char* sdlDisplayPath()
{
    return presenterDescription();
}
void sdlKeepRendererAlways(bool always)
{
    keepRendererAlways(always);
}
const PresentTimes& sdlPresentTimes()
{
    return presenterTimes();
}

// --- The framework ---------------------------------------------------------------

void setDisplayDrivers(const DriverOptions& options)
{
    sdl().options = options;
}

void readDisplayWords(int32_t wordCount, const char* const* words)
{
    Sdl& s = sdl();
    s.startInWindow = false;
    s.wholeScales = false;
    for (int32_t i = 0; i < wordCount; ++i) {
        if (std::strcmp(words[i], "--window") == 0)
            s.startInWindow = true;
        else if (std::strcmp(words[i], "--integer-scale") == 0)
            s.wholeScales = true;
    }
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
    const bool fullScreen = windowed == 0 && !(s.window == nullptr && s.startInWindow);
    presentWholeScales(s.wholeScales);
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
    s.input = TurnInput{};
    while (!s.loopEnding) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0)
            handleEvent(event);
        if (windowOnScreen()) {
            fitWindow();
            fillScreen();
        }
        if (s.paused) {
            holdPaused();   // the presses so far wait for the turn after the pause
            continue;
        }
        int keys = 0;
        const uint8_t* keyboard = SDL_GetKeyboardState(&keys);
        heldScanCodes(keyboard, keys, &s.input.held);
        if (!feedNextTurn(s.input))
            break;
        playTurn(s.input, !s.suspended, switchDisplay);
        s.input.presses.clear();
        s.input.modeSwitch = false;
        if (s.suspended)
            SDL_WaitEventTimeout(nullptr, 100);   // nothing to draw: sleep until an event
    }
    // A game that ends paused stays silent to its end; the next loop starts unpaused.
    s.paused = false;
    sdlOverlay().paused = false;
    resumeClock(s.clock, realMs());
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

// Milliseconds since the start, less the time spent paused.
int32_t millisecondClock()
{
    return static_cast<int32_t>(gameClockMs(sdl().clock, realMs()));
}

void setTurnPace(int32_t turnsPerPicture, int32_t picturesPerTurn)
{
    Sdl& s = sdl();
    s.turnsPerPicture = std::max(turnsPerPicture, 1);
    s.picturesPerTurn = std::max(picturesPerTurn, 1);
    s.turnsUnshown = 0;
}

// At a pace above one turn a picture, the frames between go unshown; below
// it, each frame stays for its pictures, each paced as any other.
void showFrame(int32_t waitForRetrace)
{
    Sdl& s = sdl();
    s.paletteUnshown = latchDisplayPalette() || s.paletteUnshown;
    if (++s.turnsUnshown < s.turnsPerPicture || s.current == nullptr)
        return;
    s.turnsUnshown = 0;
    for (int32_t picture = 0; picture < s.picturesPerTurn; ++picture) {
        presentFrame(*s.current, softKit().displayPalette, s.paletteUnshown, waitForRetrace != 0);
        s.paletteUnshown = false;
    }
}
