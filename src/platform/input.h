// What one turn of the framework's loop receives, the same record on every
// platform, and how a program other than the game (a replay, the demo, the
// bot, the page's script player) feeds the loop turn by turn.
//
// Who calls what, and when. At the start of every turn the platform makes
// the turn's TurnInput from what it has: the SDL platform from the events
// since the last turn (presses without auto-repeats; the Enter of Alt+Enter
// is no press but the mode switch; held keys as the keyboard stands, so the
// key-ups SDL sends on focus loss let go of them), the page from the
// browser's events, the headless platform from nothing. Then the feeder, if
// one is set, sees it and may change it. Then the turn runs in this order:
// the mode switch (the display switches, then the mode-switch handler),
// the presses to the key-down handler in order, the held keys (keyHeld
// answers from them until the next turn), the update handler, and the draw
// handler unless the game is suspended; last the observer.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

struct TurnInput {
    std::vector<int32_t> presses;   // key-down messages, the character code in the low byte, in order
    std::vector<int32_t> held;      // set-1 scan codes held during the turn
    bool modeSwitch = false;        // switch full screen <-> window before the presses
};

// Sees every turn's input before the game does and may change it; turns
// count from 1. Returns false to end the loop before this turn (the end of
// a script). Null: the platform's own input goes to the game as it is.
using TurnFeeder = std::function<bool(int32_t turn, TurnInput& input)>;
// Called after each turn's draw handler (or after its update when nothing is drawn).
using TurnObserver = std::function<void(int32_t turn)>;

void setTurnFeeder(TurnFeeder feeder);
// The feeder set now, for one that wraps it (the demo around a test's keyboard).
const TurnFeeder& turnFeeder();
void setTurnObserver(TurnObserver observer);

// The turn running now, or the last one run (0 before the first).
int32_t currentTurn();

// The keys keyHeld answers for from now on, until the next turn: for a
// player of recordings that runs the game's handlers itself between the
// loop's turns, and a test that calls the update handler itself.
void holdKeys(const std::vector<int32_t>& scanCodes);
