// The framework without a screen: a frame in memory, input fed turn by turn
// by the caller, a virtual millisecond clock, and a record of every call.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/common/handlers.h"
#include "platform/common/heldkeys.h"
#include "platform/common/softkit.h"
#include "platform/exit.h"
#include "platform/frame.h"
#include "platform/framework.h"
#include "platform/headless/headless.h"
#include "platform/headless/record.h"

namespace {

constexpr int32_t frameWidth = 640;
constexpr int32_t frameHeight = 480;

struct Headless {
    headless::Config config;
    FrameworkHandlers handlers;
    headless::TurnFeeder feeder;
    headless::TurnObserver observer;
    std::vector<std::string> log;
    DrawTarget* current = nullptr;
    bool held[256] = {};
    bool loopEnding = false;
    bool windowed = false;
    bool modeSet = false;
    bool realClock = false;
    int32_t msPerTurn = 16;
    int32_t clock = 0;
    int32_t turn = 0;
    int32_t shown = 0;
};

Headless& state()
{
    static Headless h;
    return h;
}

template <typename... Args>
void record(const char* name, Args... args)
{
    state().log.push_back(headless::describeCall(name, args...));
}

void switchMode()
{
    Headless& h = state();
    h.windowed = !h.windowed;
    createSoftFrame(frameWidth, frameHeight);
    h.current = &softKit().target;
    if (h.handlers.modeSwitch != nullptr)
        h.handlers.modeSwitch(h.windowed ? 1 : 0, 0);
}

void deliverPresses(const headless::TurnInput& input)
{
    FrameworkHandlers& handlers = state().handlers;
    for (const int32_t code : input.presses)
        if (handlers.keyDown != nullptr)
            handlers.keyDown(InputEvent{static_cast<uint32_t>(code)});
}

}   // namespace

namespace headless {

void reset(const Config& config)
{
    Headless& h = state();
    h.config = config;
    h.handlers = FrameworkHandlers{};
    h.feeder = nullptr;
    h.observer = nullptr;
    h.log.clear();
    h.current = nullptr;
    for (bool& key : h.held)
        key = false;
    h.loopEnding = false;
    h.windowed = false;
    h.modeSet = false;
    h.realClock = false;
    h.msPerTurn = 16;
    h.clock = 0;
    h.turn = 0;
    h.shown = 0;
    softKit().directAccess = config.noDirectAccess ? 0 : 1;
    resetSoundHandles();
}

void setTurnFeeder(TurnFeeder feeder)
{
    state().feeder = std::move(feeder);
}
void setTurnObserver(TurnObserver observer)
{
    state().observer = std::move(observer);
}
void setMsPerTurn(int32_t msPerTurn)
{
    state().msPerTurn = msPerTurn;
}
void useRealClock(bool realClock)
{
    state().realClock = realClock;
}
void setClock(int32_t milliseconds)
{
    state().clock = milliseconds;
}

void setHeldKeys(const std::vector<int32_t>& scanCodes)
{
    Headless& h = state();
    for (bool& key : h.held)
        key = false;
    for (const int32_t code : scanCodes)
        if (code >= 0 && code < 256)
            h.held[code] = true;
}

void runTurn(const TurnInput& input)
{
    Headless& h = state();
    ++h.turn;
    h.clock = h.turn * h.msPerTurn;
    if (input.modeSwitch && h.modeSet)
        switchMode();
    bool suspended = false;
    if (input.suspend && !h.windowed && h.handlers.suspend != nullptr)
        suspended = h.handlers.suspend(1) != 0;
    deliverPresses(input);
    setHeldKeys(input.held);
    if (h.handlers.update != nullptr)
        h.handlers.update();
    if (!suspended && h.handlers.draw != nullptr)
        h.handlers.draw();
    if (suspended)
        h.handlers.suspend(2);
    if (h.observer)
        h.observer(h.turn);
}

int32_t currentTurn()
{
    return state().turn;
}
int32_t shownFrames()
{
    return state().shown;
}
const DrawTarget& frame()
{
    return softKit().target;
}
const uint8_t* displayPalette()
{
    return softKit().displayPalette;
}
bool windowed()
{
    return state().windowed;
}
const std::vector<std::string>& callLog()
{
    return state().log;
}
void clearCallLog()
{
    state().log.clear();
}

void recordCall(const std::string& entry)
{
    state().log.push_back(entry);
}
bool shouldFail(const char* call)
{
    return state().config.failSoundCall == call;
}

}   // namespace headless

void readDisplayWords(int32_t, const char* const*) {}

void setDisplayDrivers(const DriverOptions& o)
{
    record("setDisplayDrivers", o.directDrivers, o.directDraw, o.vga, o.vgaModeX, o.vbe, o.linear, o.vbeAf,
           o.fullScreenDib, o.openGl, o.unused, o.colourDepths);
}

DrawTarget* const* startFramework(const char*)
{
    record("startFramework");
    Headless& h = state();
    if (h.config.failStart) {
        setLastError(1, "No display available");
        return nullptr;
    }
    return &h.current;
}

void setDrawHandler(void (*handler)())
{
    record("setDrawHandler");
    state().handlers.draw = handler;
}
void setUpdateHandler(void (*handler)())
{
    record("setUpdateHandler");
    state().handlers.update = handler;
}

void setKeyDownHandler(void (*handler)(const InputEvent&))
{
    record("setKeyDownHandler");
    state().handlers.keyDown = handler;
}

void setMouseDownHandler(void (*handler)(const InputEvent&))
{
    record("setMouseDownHandler");
    state().handlers.mouseDown = handler;
}

void setModeSwitchHandler(void (*handler)(int32_t, int32_t))
{
    record("setModeSwitchHandler");
    state().handlers.modeSwitch = handler;
}

void setSuspendHandler(int32_t (*handler)(int32_t))
{
    record("setSuspendHandler");
    state().handlers.suspend = handler;
}

void setActivateHandler(void (*handler)(int32_t))
{
    record("setActivateHandler");
    state().handlers.activate = handler;
}

int32_t findDisplayMode(DisplayMode* mode, int32_t width, int32_t height, int32_t bitsPerPixel)
{
    record("findDisplayMode", width, height, bitsPerPixel);
    if (state().config.noDisplayMode || width != frameWidth || height != frameHeight || bitsPerPixel != 8)
        return 0;
    mode->id = 1;
    return 1;
}

int32_t setDisplayMode(DisplayMode mode, int32_t windowed, int32_t pages, int32_t systemMemory)
{
    record("setDisplayMode", mode.id, windowed, pages, systemMemory);
    Headless& h = state();
    if (h.config.failSetMode) {
        setLastError(2, "Could not set the display mode");
        return 0;
    }
    createSoftFrame(frameWidth, frameHeight);
    h.current = &softKit().target;
    h.windowed = windowed != 0;
    h.modeSet = true;
    return 1;
}

int32_t runLoop()
{
    record("runLoop");
    Headless& h = state();
    h.loopEnding = false;
    while (!h.loopEnding) {
        headless::TurnInput input;
        if (!h.feeder || !h.feeder(h.turn + 1, input))
            break;
        headless::runTurn(input);
    }
    return 0;
}

void endLoop()
{
    record("endLoop");
    state().loopEnding = true;
}

void abortWithMessage(const char* text)
{
    std::fputs(text, stderr);
    std::fputc('\n', stderr);
    endProgram(exitFatal);
}

int32_t keyHeld(int32_t scanCode)
{
    if (const HeldKeySource source = heldKeySource())
        return source(scanCode);
    return scanCode >= 0 && scanCode < 256 && state().held[scanCode] ? 1 : 0;
}

int32_t millisecondClock()
{
    if (state().realClock) {
        static const auto start = std::chrono::steady_clock::now();
        const auto elapsed = std::chrono::steady_clock::now() - start;
        return static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    }
    return state().clock;
}

void showFrame(int32_t)
{
    ++state().shown;
    latchDisplayPalette();
}
