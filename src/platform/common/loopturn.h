// One turn of the framework's loop, the same on every platform (see
// platform/input.h for the order). A platform makes the turn's input from
// its own events, lets the feeder see it, and runs the turn here; the
// display's side of a mode switch is the platform's own.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/input.h"

// Carries out a switch between full screen and a window. Returns the mode
// the mode-switch handler is given (0 full screen, 1 window), or -1 when no
// switch was made.
using DisplaySwitch = int32_t (*)();

// Fills in the next turn's input through the feeder, if one is set; false
// ends the loop before that turn.
bool feedNextTurn(TurnInput& input);

// Runs the turn: its mode switch and presses, its held keys, the update
// handler, the draw handler when `drawing`, then the observer.
void playTurn(const TurnInput& input, bool drawing, DisplaySwitch switchDisplay);

// The mode switch and the presses alone: what still reaches a game that
// waits, suspended, for its screen.
void deliverSwitchAndPresses(const TurnInput& input, DisplaySwitch switchDisplay);

// Turns count from 0 again, no key is held, no feeder or observer is set.
void resetLoopTurns();
