// Control of the web platform by the page's program: a script of turns in
// place of the keyboard (the page's replay and timedemo modes) and a look
// at every finished turn.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

struct DrawTarget;

namespace web {

// The input of one scripted loop turn.
struct TurnInput {
    std::vector<int32_t> presses;   // character codes for the key-down handler, in order
    std::vector<int32_t> held;      // set-1 scan codes held during the turn
    bool modeSwitch = false;        // switch full screen <-> window before the presses
};

// Returns false to end the loop before this turn (end of the script).
using TurnFeeder = std::function<bool(int32_t turn, TurnInput& input)>;
// Called after each turn's draw handler.
using TurnObserver = std::function<void(int32_t turn)>;

// Scripted turns replace the keyboard. The clock reads 0 during start-up
// and turn x msPerTurn during a turn, as in skeleton-replay.
void setTurnFeeder(TurnFeeder feeder, int32_t msPerTurn);
// With a feeder: run every turn at once on the real clock, showing only
// the last frame, and report the time to the page.
void setTimedemo(bool timedemo);
void setTurnObserver(TurnObserver observer);

// The loop turns run so far.
int32_t turnsRun();

// The frame as the game drew it, and the palette in effect on the shown frame.
const DrawTarget& frame();
const uint8_t* displayPalette();   // 256 x (blue, green, red, reserved)

}   // namespace web
