// The game framework in a browser: the loop turned inside out, one turn per
// animation frame at 60 turns a second, events queued between turns, the
// full-screen switch, the pause, the fatal message in the page, and the clock.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/common/handlers.h"
#include "platform/common/loopturn.h"
#include "platform/common/overlay.h"
#include "platform/common/pauseclock.h"
#include "platform/common/softkit.h"
#include "platform/exit.h"
#include "platform/frame.h"
#include "platform/framework.h"
#include "platform/web/web.h"
#include "platform/web/webinternal.h"

using namespace webplatform;

namespace {

constexpr int32_t startError = 1;   // error codes for takeLastError
constexpr int32_t modeError = 2;
constexpr double turnPeriodMs = 1000.0 / 60.0;
// An animation frame this much early still takes its turn: the browser's
// frames jitter by a millisecond or two around a 60 Hz display's.
constexpr double earlyToleranceMs = 4.0;
// A script's turns run for this long an animation frame, so that the page
// stays alive (and can stop a long timedemo) however many turns are left.
constexpr double scriptSliceMs = 10.0;

struct Web {
    DrawTarget* current = nullptr;   // what startFramework's reference points to
    bool started = false;
    bool modeSet = false;
    bool fullScreen = false;
    bool held[256] = {};
    TurnInput input;                // the next turn's presses and mode switch
    std::vector<uint32_t> clicks;   // mouse buttons pressed since the last turn
    bool switchTo = false;          // the mode the browser switched to, when it did
    bool suspended = false;
    bool paused = false;
    PauseClock clock;   // the game's clock, which a pause holds, on the page's clock from startMs
    bool loopEnding = false;
    bool finished = false;
    bool frameShown = false;   // showFrame since the last present
    double startMs = 0;
    double nextTurnMs = 0;
    int32_t msPerTurn = 16;
    bool timedemo = false;
    bool liveFeeder = false;       // the feeder sees the keyboard's turns at the game's pace
    int32_t turnsPerPicture = 1;   // setTurnPace
    int32_t picturesPerTurn = 1;
    double timedemoMs = 0;   // the time in the timedemo's turns, not between its slices
};

Web& state()
{
    static Web w;
    return w;
}

// clang-format off
EM_JS(void, pageTimedemoDone, (int32_t turns, double ms), {
    if (Module.page && Module.page.timedemoDone) Module.page.timedemoDone(turns, ms);
});
// clang-format on

// clang-format off
EM_JS(void, pageShowFatal, (const char* text), {
    if (Module.page && Module.page.fatal) Module.page.fatal(UTF8ToString(text));
});
// clang-format on

// clang-format off
EM_JS(void, pageAskModeSwitch, (), {
    if (Module.page && Module.page.toggleFullScreen) Module.page.toggleFullScreen();
});
// clang-format on

// clang-format off
EM_JS(void, pageScriptProgress, (int32_t turns), {
    if (Module.page && Module.page.progress) Module.page.progress(turns);
});
// clang-format on

// clang-format off
EM_JS(void, pagePaused, (int32_t paused), {
    if (Module.page && Module.page.paused) Module.page.paused(paused !== 0);
});
// clang-format on

void newFrame()
{
    createSoftFrame(frameWidth, frameHeight);
    state().current = &softKit().target;
}

// The mode the browser went to, or with a script the other one.
int32_t switchMode()
{
    Web& w = state();
    const bool fullScreen = scripted() ? !w.fullScreen : w.switchTo;
    if (fullScreen == w.fullScreen)
        return -1;
    w.fullScreen = fullScreen;
    newFrame();
    return fullScreen ? 0 : 1;
}

// The input gathered since the last turn, taken for this one.
TurnInput takeInput()
{
    Web& w = state();
    TurnInput input;
    std::swap(input, w.input);
    for (int32_t code = 1; code < 256; ++code)
        if (w.held[code])
            input.held.push_back(code);
    return input;
}

void deliverClicks()
{
    Web& w = state();
    std::vector<uint32_t> clicks;
    clicks.swap(w.clicks);
    const FrameworkHandlers& handlers = frameworkHandlers();
    for (const uint32_t button : clicks)
        if (handlers.mouseDown != nullptr)
            handlers.mouseDown(InputEvent{button});
}

// One turn of the framework's loop: the input, the update, the draw.
void runTurn()
{
    Web& w = state();
    TurnInput input = takeInput();
    if (!feedNextTurn(input)) {
        w.loopEnding = true;
        return;
    }
    deliverClicks();
    playTurn(input, !w.suspended, switchMode);
}

// The end of the loop: what returning from the loop and the program's end
// are elsewhere. The page hears of it through the exit code.
void finishLoop()
{
    Web& w = state();
    if (w.frameShown)
        presentFrame(*w.current);
    endProgram(exitNormal);
}

// A slice of a script's turns. A timedemo counts the time of its turns
// only, so the page's own work between slices does not slow its figure.
// The clock is read every few turns: a reading costs a call out to the
// page, and a slice that runs a few turns long does no harm.
void runScriptSlice()
{
    Web& w = state();
    constexpr int32_t turnsBetweenReadings = 4;
    const double started = emscripten_get_now();
    int32_t ran = 0;
    do
        runTurn();
    while (!w.loopEnding &&
           (++ran % turnsBetweenReadings != 0 || emscripten_get_now() - started < scriptSliceMs));
    startWaitingSounds();   // part of the turns' time
    if (w.timedemo)
        w.timedemoMs += emscripten_get_now() - started;
    pageScriptProgress(currentTurn());
    if (w.loopEnding && w.timedemo)
        pageTimedemoDone(currentTurn(), w.timedemoMs);
}

// Whether this animation frame is due for a turn: on a display faster than
// 60 Hz some frames pass, so the game keeps its speed; a late frame starts
// a new timeline instead of running turns to catch up.
bool turnDue()
{
    Web& w = state();
    const double now = emscripten_get_now();
    const double period =
        turnPeriodMs * w.picturesPerTurn;   // a recording watched slower: turns further apart
    if (w.nextTurnMs != 0 && now < w.nextTurnMs - earlyToleranceMs)
        return false;
    w.nextTurnMs = (w.nextTurnMs == 0 || now - w.nextTurnMs > period) ? now + period : w.nextTurnMs + period;
    return true;
}

// The turns of a due animation frame: one, or for a recording watched
// faster several, of which the picture shows the last.
void runDueTurns()
{
    Web& w = state();
    for (int32_t i = 0; i < w.turnsPerPicture && !w.loopEnding; ++i)
        runTurn();
}

void animationFrame()
{
    Web& w = state();
    if (w.finished)
        return;
    if (w.paused) {
        presentOverlay();   // "Paused" over the picture that stands still
        return;
    }
    if (scripted()) {
        runScriptSlice();
    } else if (!w.suspended && turnDue()) {
        runDueTurns();
    } else if (w.suspended) {
        deliverClicks();
        deliverSwitchAndPresses(takeInput(), switchMode);   // a mode switch or Esc still reaches the game
    }
    startWaitingSounds();
    if (w.frameShown && !w.loopEnding) {
        w.frameShown = false;
        presentFrame(*w.current);
    }
    if (w.loopEnding)
        finishLoop();
}

}   // namespace

// --- What the browser's events and the page hand in ------------------------------

namespace webplatform {

void queueKeyDown(uint32_t message)
{
    if (!scripted())
        state().input.presses.push_back(static_cast<int32_t>(message));
}

void queueMouseDown(uint32_t button)
{
    if (!scripted())
        state().clicks.push_back(button);
}

void setHeld(int32_t scanCode, bool held)
{
    if (!scripted() && scanCode > 0 && scanCode < 256)
        state().held[scanCode] = held;
}

void releaseAllKeys()
{
    if (scripted())
        return;
    for (bool& key : state().held)
        key = false;
}

void queueModeSwitch(bool fullScreen)
{
    Web& w = state();
    if (scripted() || !w.modeSet || frameworkHandlers().modeSwitch == nullptr)
        return;
    w.input.modeSwitch = true;
    w.switchTo = fullScreen;
}

void requestModeSwitch()
{
    // Offered only to a game that can rebuild itself after the switch.
    if (!scripted() && frameworkHandlers().modeSwitch != nullptr)
        pageAskModeSwitch();
}

// The full-screen game that loses the focus is suspended; the handler's 1
// says to wait, so no turn runs until the focus comes back.
void focusChanged(bool active)
{
    Web& w = state();
    const FrameworkHandlers& handlers = frameworkHandlers();
    if (scripted() || !w.modeSet)
        return;
    if (!w.fullScreen) {
        if (handlers.activate != nullptr)
            handlers.activate(active ? 1 : 0);
        return;
    }
    if (handlers.suspend == nullptr)
        return;
    if (!active && !w.suspended) {
        w.suspended = handlers.suspend(1) == 1;
    } else if (active && w.suspended) {
        w.suspended = false;
        w.nextTurnMs = 0;
        handlers.suspend(2);
    }
}

// While paused no turn runs, the game's clock stands still and the sound is
// held; the game goes on exactly where it stood.
void setPaused(bool paused)
{
    Web& w = state();
    if (w.finished || paused == w.paused)
        return;
    const int64_t now = static_cast<int64_t>(emscripten_get_now() - w.startMs);
    w.paused = paused;
    overlay().paused = paused;
    if (paused) {
        pauseClock(w.clock, now);
    } else {
        resumeClock(w.clock, now);
        w.nextTurnMs = 0;
    }
    pauseAudio(paused);
    pagePaused(paused ? 1 : 0);
}

bool paused()
{
    return state().paused;
}

void stopGame()
{
    Web& w = state();
    w.finished = true;
    emscripten_cancel_main_loop();
    stopListening();
    shutDownAudio();
    leaveFullScreen();
}

bool scripted()
{
    return static_cast<bool>(turnFeeder()) && !state().liveFeeder;
}

}   // namespace webplatform

// The page starts another game: this one stops where it is, with its sound.
extern "C" EMSCRIPTEN_KEEPALIVE void webStop()
{
    stopGame();
}

// The page's pause button and the touch controls' one.
extern "C" EMSCRIPTEN_KEEPALIVE void webSetPaused(int32_t paused)
{
    setPaused(paused != 0);
}

namespace web {

void setMsPerTurn(int32_t msPerTurn)
{
    state().msPerTurn = msPerTurn;
}

void setTimedemo(bool timedemo)
{
    state().timedemo = timedemo;
}

void setLiveFeeder(bool live)
{
    state().liveFeeder = live;
}
const DrawTarget& frame()
{
    return softKit().target;
}
const uint8_t* displayPalette()
{
    return softKit().displayPalette;
}

}   // namespace web

// --- The framework ------------------------------------------------------------------

void setDisplayDrivers(const DriverOptions&)
{
    // The browser has one way to show a frame: every driver option is accepted and changes nothing.
}

// The page has no command line: its own controls choose the fit.
void readDisplayWords(int32_t, const char* const*) {}

DrawTarget* const* startFramework(const char*)
{
    Web& w = state();
    if (!w.started) {
        w.started = true;
        w.startMs = emscripten_get_now();
        listenToKeys();
    }
    return &w.current;
}

int32_t findDisplayMode(DisplayMode* mode, int32_t width, int32_t height, int32_t bitsPerPixel)
{
    return findSoftFrameMode(mode, width, height, bitsPerPixel);
}

// A page may enter full screen only from a key press or a click, so the
// game starts in the page, as in a window; Alt+Enter or the button switch.
int32_t setDisplayMode(DisplayMode mode, int32_t, int32_t, int32_t)
{
    Web& w = state();
    if (!w.started) {
        setLastError(startError, "The framework is not started");
        return 0;
    }
    if (mode.id != softFrameMode) {
        setLastError(modeError, "No such display mode");
        return 0;
    }
    newFrame();
    w.modeSet = true;
    return 1;
}

// The browser owns the loop: the turn runs from its animation frames and
// this call never comes back (the stack unwinds into the browser). The
// program ends in finishLoop, with the game's own exit path.
int32_t runLoop()
{
    Web& w = state();
    w.loopEnding = false;
    emscripten_set_main_loop(animationFrame, 0, 1);
    return 0;
}

void endLoop()
{
    state().loopEnding = true;
}

void abortWithMessage(const char* text)
{
    std::fputs(text, stderr);
    if (std::strlen(text) == 0 || text[std::strlen(text) - 1] != '\n')
        std::fputc('\n', stderr);
    pageShowFatal(text);
    endProgram(exitFatal);
}

void showMessageBox(const char*, const char*) {}   // the page shows its own messages

int32_t millisecondClock()
{
    const Web& w = state();
    if (scripted() && !w.timedemo)
        return currentTurn() * w.msPerTurn;
    return static_cast<int32_t>(gameClockMs(w.clock, static_cast<int64_t>(emscripten_get_now() - w.startMs)));
}

void setTurnPace(int32_t turnsPerPicture, int32_t picturesPerTurn)
{
    Web& w = state();
    w.turnsPerPicture = turnsPerPicture > 1 ? turnsPerPicture : 1;
    w.picturesPerTurn = picturesPerTurn > 1 ? picturesPerTurn : 1;
    w.nextTurnMs = 0;
}

void showFrame(int32_t)
{
    state().frameShown = true;
}
