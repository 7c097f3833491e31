// The demo around the game: its feeder sees each turn's input (the
// platform's, or a test's keyboard before it) before the game does. A
// recording keeps the game's own keys of every turn and writes the turn
// before the game acts on it; playback gives the game the script's keys.
#include "session.h"

#include <algorithm>
#include <vector>

#include "platform/frame.h"
#include "platform/framework.h"
#include "platform/input.h"
#include "platform/keytable.h"
#include "platform/overlay.h"
#include "records/screen.h"
#include "records/state.h"
#include "script/gametrace.h"
#include "script/output.h"
#include "script/playback.h"
#include "script/recordedturns.h"
#include "shell/framedriver.h"
#include "shell/game.h"
#include "world/reset.h"

namespace {

struct Session {
    DemoSetup* setup = nullptr;
    TurnFeeder keyboard;     // the feeder set before the demo's, if any
    Playback playback;       // play: where the script stands, and how fast it goes
    bool quitting = false;   // Esc has reached the game
    bool outputFailed = false;
};

Session session;

void reportFailure(const std::string& message)
{
    std::fprintf(stderr, "skeleton-demo: %s\n", message.c_str());
    std::fflush(stderr);
    session.outputFailed = true;
}

int32_t characterOf(int32_t message)
{
    return message & 0xff;
}

bool pressesEsc(const std::vector<int32_t>& presses)
{
    return std::any_of(presses.begin(), presses.end(),
                       [](int32_t message) { return characterOf(message) == keyEsc; });
}

// The platform's input of this turn, through the feeder set before the demo's.
bool keyboardTurn(int32_t turn, TurnInput& input)
{
    return !session.keyboard || session.keyboard(turn, input);
}

// --- Recording ------------------------------------------------------------------

bool recordTurnInput(int32_t turn, TurnInput& input)
{
    if (!keyboardTurn(turn, input))
        return false;
    input = gameKeysOf(input);   // what the game acts on, and all a script holds
    // On disk before the game acts on it: a fatal end in this turn replays too.
    std::string error;
    if (!session.setup->recording->failed && !recordTurn(session.setup->recording, input, &error))
        reportFailure(error);
    session.quitting = session.quitting || pressesEsc(input.presses);
    return true;
}

// --- Playback ---------------------------------------------------------------------

// The viewer's keys do not play (script/playback.h: watchTurn); Alt+Enter
// changes the display, not the game being shown, for the mode-switch
// handler of playback does nothing.
bool playTurnInput(int32_t turn, TurnInput& input)
{
    if (!keyboardTurn(turn, input))
        return false;
    if (!watchTurn(session.playback, session.setup->scriptName.c_str(), input))
        return false;
    session.quitting = session.quitting || pressesEsc(input.presses);
    return true;
}

void playModeSwitch(int32_t, int32_t) {}

// --- Both ----------------------------------------------------------------------------

void writeTrace()
{
    DemoSetup& setup = *session.setup;
    if (setup.trace == nullptr)
        return;
    const DrawTarget* frame = currentDrawTarget();
    if (frame == nullptr)
        return;
    // Playback names the script's turn, which a jump leaves behind the loop's.
    const int64_t turn = setup.mode == DemoMode::play ? session.playback.turn : currentTurn();
    const std::string line = formatTraceLine(currentTraceRecord(static_cast<int32_t>(turn), *frame));
    if (std::fputs(line.c_str(), setup.trace) < 0 || std::fflush(setup.trace) != 0) {
        reportFailure(setup.tracePath + ": cannot write the trace");
        std::fclose(setup.trace);
        setup.trace = nullptr;
    }
}

void demoDraw()
{
    drawFrame();
    writeTrace();
    const DemoSetup& setup = *session.setup;
    if (setup.mode == DemoMode::play && session.playback.turn >= setup.script.totalTurns &&
        !session.quitting) {
        session.quitting = true;
        shutDownSound();
        endLoop();
    }
}

void playInAWindow()
{
    DisplayMode mode;
    if (findDisplayMode(&mode, screenWidth, screenHeight, 8) != 0)
        setDisplayMode(mode, 1, 2, 1);
}

}   // namespace

int32_t runDemo(DemoSetup& setup, int32_t argc, const char* const* argv)
{
    session = Session{};
    session.setup = &setup;
    const int32_t early = startUp(argc, argv);
    if (early >= 0)
        return early;
    const bool play = setup.mode == DemoMode::play;
    setDrawHandler(demoDraw);
    session.keyboard = turnFeeder();
    setTurnFeeder(play ? playTurnInput : recordTurnInput);
    if (play) {
        startPlayback(session.playback, setup.script);
        setModeSwitchHandler(playModeSwitch);
        playInAWindow();
    }
    const int32_t result = runLoop();
    if (play) {
        hidePlayback();
        setTurnPace(1, 1);
    }
    setTurnFeeder(session.keyboard);
    releaseWorld();
    return session.outputFailed && result == 0 ? demoExitCantCreate : result;
}
