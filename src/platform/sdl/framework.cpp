// The game framework on SDL2: events into each loop turn's input, full
// screen <-> window (the window itself is window.cpp's), the frame shown (by
// present.cpp), pause, suspend, message boxes and the clock.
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
#include "platform/sdl/display.h"
#include "platform/sdl/keys.h"
#include "platform/sdl/overlayview.h"
#include "platform/sdl/present.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdlinternal.h"
#include "platform/sdl/shutdown.h"
#include "platform/sdl/soundpause.h"
#include "platform/sdl/window.h"

namespace {

const auto programStart = std::chrono::steady_clock::now();

constexpr int32_t startError = 1;   // error codes for takeLastError
constexpr int32_t modeError = 2;
constexpr Uint32 maximiseGraceMs = 500;   // maximise events this soon after a switch are its echo
constexpr int64_t pausedWakeMs = 500;     // a paused game shows its picture again at least this often

struct Sdl {
    DriverOptions options;
    bool startInWindow = false;   // --window
    bool wholeScales = false;     // --integer-scale
    std::string title;
    TurnInput input;                 // the next turn's, from the events so far
    DrawTarget* current = nullptr;   // what startFramework's reference points to
    bool started = false;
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

// --- Display ---------------------------------------------------------------------

void newFrame()
{
    createSoftFrame(frameWidth, frameHeight);
    sdl().current = &softKit().target;
}

// Alt+Enter and the maximise button, at the start of the next turn. The
// loop turn offers the switch only to a game that can rebuild itself
// afterwards, i.e. that has a mode-switch handler.
int32_t switchDisplay()
{
    if (gameWindow() == nullptr || !applyFullScreen(!gameWindowFullScreen()))
        return -1;
    newFrame();
    restartPacing();
    return gameWindowFullScreen() ? 0 : 1;
}

// --- Events -------------------------------------------------------------------

void confirmExit()
{
    Sdl& s = sdl();
    if (gameWindowFullScreen())
        return;
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
    };
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_WARNING | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                                 gameWindow(),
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
        if (gameWindowFullScreen())
            suspendGame();
        else if (handlers.activate != nullptr)
            handlers.activate(0);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        if (gameWindowFullScreen())
            suspendGame();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        resumeGame();
        if (!gameWindowFullScreen() && handlers.activate != nullptr)
            handlers.activate(1);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        if (!gameWindowFullScreen() && ticksSinceSwitch() > maximiseGraceMs)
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
    return gameWindow();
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
    return gameWindowFullScreen();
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
    return findSoftFrameMode(mode, width, height, bitsPerPixel);
}

int32_t setDisplayMode(DisplayMode mode, int32_t windowed, int32_t, int32_t)
{
    Sdl& s = sdl();
    if (!s.started || mode.id != softFrameMode) {
        setLastError(modeError, "No such display mode");
        return 0;
    }
    const bool fullScreen = windowed == 0 && !(gameWindow() == nullptr && s.startInWindow);
    presentWholeScales(s.wholeScales);
    if (gameWindow() == nullptr) {
        if (!createWindow(s.title.c_str(), fullScreen, s.options.directDraw != 0)) {
            setSdlError(modeError);
            return 0;
        }
    } else if (fullScreen != gameWindowFullScreen()) {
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
        if (windowOnScreen())
            fitWindow();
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
    if (gameWindow() != nullptr && gameWindowFullScreen())
        SDL_SetWindowFullscreen(gameWindow(), 0);
    std::fputs(text, stderr);
    if (std::strlen(text) == 0 || text[std::strlen(text) - 1] != '\n')
        std::fputc('\n', stderr);
    std::fflush(stderr);
    // Fails without a display; the error stream has the text then.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "Fatal Error!", text, gameWindow());
    endProgram(exitFatal);
}

void showMessageBox(const char* title, const char* text)
{
    // With a video driver started first, a driver that has no boxes (dummy)
    // fails at once instead of SDL reaching for the X display by itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const bool started = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (!started && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, title, text, gameWindow());
    if (!started)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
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
