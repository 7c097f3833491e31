// The game framework in a browser: the loop turned inside out, one turn per
// animation frame at 60 turns a second, events queued between turns, the
// full-screen switch, the pause, the fatal message in the page, and the clock.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/common/handlers.h"
#include "platform/common/heldkeys.h"
#include "platform/common/softkit.h"
#include "platform/exit.h"
#include "platform/frame.h"
#include "platform/framework.h"
#include "platform/web/web.h"
#include "platform/web/webinternal.h"

using namespace webplatform;

namespace {

constexpr int32_t theMode = 1;      // the one display mode: 640x480x8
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
    FrameworkHandlers handlers;
    DrawTarget* current = nullptr;   // what startFramework's reference points to
    bool started = false;
    bool modeSet = false;
    bool fullScreen = false;
    bool held[256] = {};
    std::vector<uint32_t> presses;   // key-down messages for the next turn
    std::vector<uint32_t> clicks;    // mouse buttons pressed since the last turn
    bool switchPending = false;
    bool switchTo = false;   // the mode the browser switched to
    bool suspended = false;
    bool paused = false;
    double pausedSinceMs = 0;
    double pausedMs = 0;   // the pauses before the one now, which the clock leaves out
    bool loopEnding = false;
    bool finished = false;
    bool frameShown = false;   // showFrame since the last present
    double startMs = 0;
    double nextTurnMs = 0;
    int32_t turn = 0;
    web::TurnFeeder feeder;
    web::TurnObserver observer;
    int32_t msPerTurn = 16;
    bool timedemo = false;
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

void switchMode(bool fullScreen)
{
    Web& w = state();
    w.fullScreen = fullScreen;
    newFrame();
    if (w.handlers.modeSwitch != nullptr)
        w.handlers.modeSwitch(fullScreen ? 0 : 1, 0);
}

void deliverInput()
{
    Web& w = state();
    if (w.switchPending) {
        w.switchPending = false;
        if (w.switchTo != w.fullScreen)
            switchMode(w.switchTo);
    }
    std::vector<uint32_t> presses;
    presses.swap(w.presses);
    for (const uint32_t message : presses)
        if (w.handlers.keyDown != nullptr)
            w.handlers.keyDown(InputEvent{message});
    std::vector<uint32_t> clicks;
    clicks.swap(w.clicks);
    for (const uint32_t button : clicks)
        if (w.handlers.mouseDown != nullptr)
            w.handlers.mouseDown(InputEvent{button});
}

void feedScriptedInput()
{
    Web& w = state();
    web::TurnInput input;
    if (!w.feeder(w.turn + 1, input)) {
        w.loopEnding = true;
        return;
    }
    for (bool& key : w.held)
        key = false;
    for (const int32_t code : input.held)
        if (code > 0 && code < 256)
            w.held[code] = true;
    w.presses.assign(input.presses.begin(), input.presses.end());
    if (input.modeSwitch) {
        w.switchPending = true;
        w.switchTo = !w.fullScreen;
    }
}

// One turn of the framework's loop: the input, the update, the draw.
void runTurn()
{
    Web& w = state();
    if (w.feeder) {
        feedScriptedInput();
        if (w.loopEnding)
            return;
    }
    ++w.turn;
    deliverInput();
    if (w.handlers.update != nullptr)
        w.handlers.update();
    if (!w.suspended && w.handlers.draw != nullptr)
        w.handlers.draw();
    if (w.observer)
        w.observer(w.turn);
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
void runScriptSlice()
{
    Web& w = state();
    const double started = emscripten_get_now();
    do
        runTurn();
    while (!w.loopEnding && emscripten_get_now() - started < scriptSliceMs);
    if (w.timedemo)
        w.timedemoMs += emscripten_get_now() - started;
    pageScriptProgress(w.turn);
    if (w.loopEnding && w.timedemo)
        pageTimedemoDone(w.turn, w.timedemoMs);
}

// Whether this animation frame is due for a turn: on a display faster than
// 60 Hz some frames pass, so the game keeps its speed; a late frame starts
// a new timeline instead of running turns to catch up.
bool turnDue()
{
    Web& w = state();
    const double now = emscripten_get_now();
    if (w.nextTurnMs != 0 && now < w.nextTurnMs - earlyToleranceMs)
        return false;
    w.nextTurnMs = (w.nextTurnMs == 0 || now - w.nextTurnMs > turnPeriodMs) ? now + turnPeriodMs
                                                                            : w.nextTurnMs + turnPeriodMs;
    return true;
}

void animationFrame()
{
    Web& w = state();
    if (w.finished || w.paused)
        return;
    if (w.feeder) {
        runScriptSlice();
    } else if (!w.suspended && turnDue()) {
        runTurn();
    } else if (w.suspended) {
        deliverInput();   // a mode switch or Esc still reaches the game
    }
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
        state().presses.push_back(message);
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
    if (scripted() || !w.modeSet || w.handlers.modeSwitch == nullptr)
        return;
    w.switchPending = true;
    w.switchTo = fullScreen;
}

void requestModeSwitch()
{
    // Offered only to a game that can rebuild itself after the switch.
    if (!scripted() && state().handlers.modeSwitch != nullptr)
        pageAskModeSwitch();
}

// The full-screen game that loses the focus is suspended; the handler's 1
// says to wait, so no turn runs until the focus comes back.
void focusChanged(bool active)
{
    Web& w = state();
    if (scripted() || !w.modeSet)
        return;
    if (!w.fullScreen) {
        if (w.handlers.activate != nullptr)
            w.handlers.activate(active ? 1 : 0);
        return;
    }
    if (w.handlers.suspend == nullptr)
        return;
    if (!active && !w.suspended) {
        w.suspended = w.handlers.suspend(1) == 1;
    } else if (active && w.suspended) {
        w.suspended = false;
        w.nextTurnMs = 0;
        w.handlers.suspend(2);
    }
}

// While paused no turn runs and the clock stands still; the game goes on
// exactly where it stood. Keys pressed meanwhile are not kept for later.
void setPaused(bool paused)
{
    Web& w = state();
    if (w.finished || paused == w.paused)
        return;
    const double now = emscripten_get_now();
    w.paused = paused;
    if (paused) {
        w.pausedSinceMs = now;
    } else {
        w.pausedMs += now - w.pausedSinceMs;
        w.nextTurnMs = 0;
        w.presses.clear();
        w.clicks.clear();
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
    return static_cast<bool>(state().feeder);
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

void setTurnFeeder(TurnFeeder feeder, int32_t msPerTurn)
{
    state().feeder = std::move(feeder);
    state().msPerTurn = msPerTurn;
}

void setTimedemo(bool timedemo)
{
    state().timedemo = timedemo;
}
void setTurnObserver(TurnObserver observer)
{
    state().observer = std::move(observer);
}
int32_t turnsRun()
{
    return state().turn;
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

void setDrawHandler(void (*handler)())
{
    state().handlers.draw = handler;
}
void setUpdateHandler(void (*handler)())
{
    state().handlers.update = handler;
}
void setKeyDownHandler(void (*handler)(const InputEvent&))
{
    state().handlers.keyDown = handler;
}
void setMouseDownHandler(void (*handler)(const InputEvent&))
{
    state().handlers.mouseDown = handler;
}
void setModeSwitchHandler(void (*handler)(int32_t, int32_t))
{
    state().handlers.modeSwitch = handler;
}
void setSuspendHandler(int32_t (*handler)(int32_t))
{
    state().handlers.suspend = handler;
}
void setActivateHandler(void (*handler)(int32_t))
{
    state().handlers.activate = handler;
}

int32_t findDisplayMode(DisplayMode* mode, int32_t width, int32_t height, int32_t bitsPerPixel)
{
    // The frame is ours, in memory, so 640x480x8 exists in every browser.
    if (mode == nullptr || width != frameWidth || height != frameHeight || bitsPerPixel != 8)
        return 0;
    mode->id = theMode;
    return 1;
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
    if (mode.id != theMode) {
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

int32_t keyHeld(int32_t scanCode)
{
    if (const HeldKeySource source = heldKeySource())
        return source(scanCode);
    return scanCode > 0 && scanCode < 256 && state().held[scanCode] ? 1 : 0;
}

int32_t millisecondClock()
{
    const Web& w = state();
    if (w.feeder && !w.timedemo)
        return w.turn * w.msPerTurn;
    const double now = w.paused ? w.pausedSinceMs : emscripten_get_now();
    return static_cast<int32_t>(now - w.startMs - w.pausedMs);
}

void showFrame(int32_t)
{
    state().frameShown = true;
}
