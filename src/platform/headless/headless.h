// Control of the headless platform: what a test or skeleton-replay sets up
// (failures, the clock, turns run by hand) and what it can read back (the
// frame, the display palette, the record of calls). The turns' input comes
// from the feeder of platform/input.h; without one the loop runs no turn.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/input.h"

struct DrawTarget;

namespace headless {

// Failures to simulate, for tests of start-up and reset.
struct Config {
    bool failStart = false;        // startFramework returns none
    bool noDisplayMode = false;    // findDisplayMode finds no 640x480x8 mode
    bool failSetMode = false;      // setDisplayMode fails
    bool noDirectAccess = false;   // directAccessType reports 0
    std::string failSoundCall;     // the first sound call of this name returns 0
};

// Called once by endProgram, with the exit code, before the process ends
// from wherever the game ended it (a refused level, a pool run out): the
// last word of the tool that runs the game on its own files.
using EndHook = std::function<void(int32_t code)>;

// Puts the platform back in its start state (call log, clock, handlers,
// keys, turns, feeder and observer); the end hook stays.
void reset(const Config& config = Config{});
void setEndHook(EndHook hook);

// The clock reads 0 before turn 1 and turn x msPerTurn during a turn;
// with realClock the process's own milliseconds are read instead.
void setMsPerTurn(int32_t msPerTurn);
void useRealClock(bool realClock);
// Sets the clock reading directly (for unit tests that call handlers themselves).
void setClock(int32_t milliseconds);
// Sets the held keys directly (for unit tests that call handlers themselves).
void setHeldKeys(const std::vector<int32_t>& scanCodes);

// One loop turn driven by hand, without the feeder: the mode switch, the
// presses, the update, the draw, the observer.
void runTurn(const TurnInput& input);
// The pace set by setTurnPace: turns per picture, pictures per turn.
std::pair<int32_t, int32_t> turnPace();
// Frames shown so far (showFrame calls).
int32_t shownFrames();
// The frame as the game drew it and the palette in effect on the shown frame.
const DrawTarget& frame();
const uint8_t* displayPalette();   // 256 x (blue, green, red, reserved)
bool windowed();

// Every framework and sound call in order, as "name(arg,arg,...)".
const std::vector<std::string>& callLog();
void clearCallLog();

}   // namespace headless
