// The loop turn every platform runs, the held keys keyHeld answers from,
// and the feeder and observer of the programs that drive the game.
#include "platform/common/loopturn.h"

#include <utility>

#include "platform/common/handlers.h"
#include "platform/framework.h"

namespace {

// One state for the process carries the turn count, the held keys and the two callbacks. A
// platform asks feedNextTurn first and then hands the same input to playTurn, which counts the
// turn and runs its steps in order. keyHeld answers from the keys the last holdKeys call left.
struct Turns {
    TurnFeeder feeder;
    TurnObserver observer;
    int32_t turn = 0;
    bool held[256] = {};
};

Turns& turns()
{
    static Turns t;
    return t;
}

}   // namespace

void setTurnFeeder(TurnFeeder feeder)
{
    turns().feeder = std::move(feeder);
}
const TurnFeeder& turnFeeder()
{
    return turns().feeder;
}
void setTurnObserver(TurnObserver observer)
{
    turns().observer = std::move(observer);
}
int32_t currentTurn()
{
    return turns().turn;
}

bool feedNextTurn(TurnInput& input)
{
    const Turns& t = turns();
    // The feeder is given the number playTurn will count to, 1 before the first turn; asking does
    // not count it.
    return !t.feeder || t.feeder(t.turn + 1, input);
}

void deliverSwitchAndPresses(const TurnInput& input, DisplaySwitch switchDisplay)
{
    const FrameworkHandlers& handlers = frameworkHandlers();
    if (input.modeSwitch && handlers.modeSwitch != nullptr) {
        // Without a mode-switch handler the display is not switched either.
        const int32_t mode = switchDisplay();
        if (mode >= 0)
            handlers.modeSwitch(mode, 0);
    }
    for (const int32_t message : input.presses)
        if (handlers.keyDown != nullptr)
            handlers.keyDown(InputEvent{static_cast<uint32_t>(message)});
}

void playTurn(const TurnInput& input, bool drawing, DisplaySwitch switchDisplay)
{
    Turns& t = turns();
    ++t.turn;
    deliverSwitchAndPresses(input, switchDisplay);
    // After the presses, so a keyDown handler still sees the previous turn's held keys, while
    // update sees this turn's.
    holdKeys(input.held);
    const FrameworkHandlers& handlers = frameworkHandlers();
    if (handlers.update != nullptr)
        handlers.update();
    if (drawing && handlers.draw != nullptr)
        handlers.draw();
    if (t.observer)
        t.observer(t.turn);
}

void holdKeys(const std::vector<int32_t>& scanCodes)
{
    Turns& t = turns();
    // The list replaces the old state: a key missing from it is released.
    for (bool& key : t.held)
        key = false;
    for (const int32_t code : scanCodes)
        if (code >= 0 && code < 256)
            t.held[code] = true;
}

void resetLoopTurns()
{
    Turns& t = turns();
    t = Turns{};
}

int32_t keyHeld(int32_t scanCode)
{
    return scanCode >= 0 && scanCode < 256 && turns().held[scanCode] ? 1 : 0;
}
