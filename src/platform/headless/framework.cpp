// The framework without a screen: a frame in memory, input fed turn by turn
// by the caller, a virtual millisecond clock, and a record of every call.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/common/handlers.h"
#include "platform/common/loopturn.h"
#include "platform/common/softkit.h"
#include "platform/exit.h"
#include "platform/frame.h"
#include "platform/framework.h"
#include "platform/headless/headless.h"
#include "platform/headless/record.h"

namespace {

// Both places that create the frame use this size; the mode id given to setDisplayMode is recorded
// but does not change it.
constexpr int32_t frameWidth = 640;
constexpr int32_t frameHeight = 480;

// The one state behind the framework calls and the test controls. reset() puts every field back by
// hand, so a new field needs its line there too, or it leaks from one test into the next.
struct Headless {
    headless::Config config;
    std::vector<std::string> log;
    // Null until setDisplayMode succeeds. startFramework hands out the address of this field, so
    // the game sees each later change through the pointer it already holds.
    DrawTarget* current = nullptr;
    bool loopEnding = false;
    bool windowed = false;
    bool modeSet = false;
    bool realClock = false;
    int32_t msPerTurn = 16;
    int32_t clock = 0;
    int32_t shown = 0;
    int32_t turnsPerPicture = 1;   // the pace a player of recordings set
    int32_t picturesPerTurn = 1;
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

// Full screen <-> window, once the mode is set.
int32_t switchMode()
{
    Headless& h = state();
    // Without a mode there is no frame to rebuild, so nothing changes and -1 stands apart from the
    // results 1 (now a window) and 0 (now full screen).
    if (!h.modeSet)
        return -1;
    h.windowed = !h.windowed;
    createSoftFrame(frameWidth, frameHeight);
    h.current = &softKit().target;
    return h.windowed ? 1 : 0;
}

// Handed to watchHandlerSetters, so that handler registrations enter the same log, by name and
// with empty parentheses.
void recordSetter(const char* setter)
{
    record(setter);
}

}   // namespace

namespace headless {

void reset(const Config& config)
{
    Headless& h = state();
    h.config = config;
    clearFrameworkHandlers();
    watchHandlerSetters(recordSetter);
    resetLoopTurns();
    // Emptied only after the handlers and turns are reset, so the log starts blank whatever those
    // steps do.
    h.log.clear();
    h.current = nullptr;
    h.loopEnding = false;
    h.windowed = false;
    h.modeSet = false;
    h.realClock = false;
    h.msPerTurn = 16;
    h.clock = 0;
    h.shown = 0;
    h.turnsPerPicture = 1;
    h.picturesPerTurn = 1;
    softKit().directAccess = config.noDirectAccess ? 0 : 1;
    resetSoundHandles();
}

// The clock is a product, not a running sum, so a change between turns rescales it: after turn 10
// at 16 ms it reads 160, and turn 11 at 8 ms reads 88.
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
    holdKeys(scanCodes);
}

void runTurn(const TurnInput& input)
{
    Headless& h = state();
    // currentTurn() still names the last turn run, hence the + 1: with 16 ms, the third turn reads
    // (2 + 1) * 16 = 48. This is set before playTurn so that the handlers see the new time, and it
    // replaces a value given to setClock.
    h.clock = (currentTurn() + 1) * h.msPerTurn;
    playTurn(input, true, switchMode);
}

std::pair<int32_t, int32_t> turnPace()
{
    return {state().turnsPerPicture, state().picturesPerTurn};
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
    // Recorded before the failure check, so a simulated failure still shows in the log.
    record("startFramework");
    Headless& h = state();
    if (h.config.failStart) {
        setLastError(1, "No display available");
        return nullptr;
    }
    return &h.current;
}

int32_t findDisplayMode(DisplayMode* mode, int32_t width, int32_t height, int32_t bitsPerPixel)
{
    record("findDisplayMode", width, height, bitsPerPixel);
    return state().config.noDisplayMode ? 0 : findSoftFrameMode(mode, width, height, bitsPerPixel);
}

int32_t setDisplayMode(DisplayMode mode, int32_t windowed, int32_t pages, int32_t systemMemory)
{
    record("setDisplayMode", mode.id, windowed, pages, systemMemory);
    Headless& h = state();
    // Fails before anything is touched: the current frame, the window flag and modeSet keep their
    // values.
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
    // Cleared on entry so the loop can run again after an earlier endLoop; an endLoop made before
    // runLoop therefore has no effect.
    h.loopEnding = false;
    while (!h.loopEnding) {
        // A new input for each turn, so no presses or held keys carry over from the last one.
        TurnInput input;
        if (!turnFeeder() || !feedNextTurn(input))
            break;   // no keyboard here: without a feeder the loop has nothing to run
        headless::runTurn(input);
    }
    return 0;
}

void endLoop()
{
    record("endLoop");
    // Only raises the flag; runLoop tests it between turns, so the turn that calls this still
    // completes.
    state().loopEnding = true;
}

void abortWithMessage(const char* text)
{
    std::fputs(text, stderr);
    std::fputc('\n', stderr);
    endProgram(exitFatal);
}

void showMessageBox(const char*, const char*) {}

int32_t millisecondClock()
{
    if (state().realClock) {
        // Set at the first real-clock reading, which is thus about 0, and kept for the life of the
        // process: reset() does not rewind it.
        static const auto start = std::chrono::steady_clock::now();
        const auto elapsed = std::chrono::steady_clock::now() - start;
        return static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    }
    return state().clock;
}

// Nothing to pace: the pace is kept for the tests to read.
void setTurnPace(int32_t turnsPerPicture, int32_t picturesPerTurn)
{
    state().turnsPerPicture = turnsPerPicture;
    state().picturesPerTurn = picturesPerTurn;
}

void showFrame(int32_t)
{
    // Counts each call, whatever pace setTurnPace has stored.
    ++state().shown;
    latchDisplayPalette();
}
