// The demo's handlers around the game's own. Within a turn they keep the
// order a replay applies the input in: a mode switch first (the framework
// makes it while dispatching events), then the key presses, then the held
// keys; so presses are held back until the update handler delivers them.
#include "session.h"

#include <algorithm>
#include <vector>

#include "platform/common/heldkeys.h"
#include "platform/frame.h"
#include "platform/framework.h"
#include "records/screen.h"
#include "records/state.h"
#include "script/gametrace.h"
#include "script/output.h"
#include "shell/framedriver.h"
#include "shell/game.h"
#include "sim/motion.h"
#include "world/reset.h"

namespace {

constexpr int32_t keyEsc = 27;
// The key presses a script can hold; every other code does nothing in the game.
constexpr int32_t recordedPresses[] = {13, 27, 99, 103, 116};
// The held keys the game reads (up, down, left, right, fire), in script order.
constexpr int32_t heldKeys[] = {72, 80, 75, 77, 57};

struct Session {
    DemoSetup* setup = nullptr;
    int32_t turn = 0;
    ScriptLine pending;   // record: this turn's input so far
    size_t cursor = 0;    // play: the script line of this turn
    int64_t firstTurn = 1;
    std::vector<int32_t> held;   // play: the keys the script holds now
    bool quitting = false;       // Esc has reached the game
    bool outputFailed = false;
};

Session session;

void reportFailure(const std::string& message)
{
    std::fprintf(stderr, "skeleton-demo: %s\n", message.c_str());
    std::fflush(stderr);
    session.outputFailed = true;
}

void deliverPress(int32_t code)
{
    if (code == keyEsc)
        session.quitting = true;
    onKeyDown(InputEvent{static_cast<uint32_t>(code)});
}

int32_t scriptHeldKey(int32_t scanCode)
{
    return std::find(session.held.begin(), session.held.end(), scanCode) != session.held.end() ? 1 : 0;
}

// --- Recording ------------------------------------------------------------------

void recordKeyDown(const InputEvent& event)
{
    const int32_t code = static_cast<int32_t>(event.message & 0xff);
    if (std::find(std::begin(recordedPresses), std::end(recordedPresses), code) != std::end(recordedPresses))
        session.pending.presses.push_back(code);
}

// Every switch between full screen and a window starts a new game; the
// game's own handler for it is resetWorld. More switches in one turn leave
// the same world as one.
void recordModeSwitch(int32_t, int32_t)
{
    session.pending.modeSwitch = true;
    resetWorld();
}

void recordUpdate()
{
    ++session.turn;
    ScriptLine& turn = session.pending;
    for (const int32_t code : heldKeys)
        if (keyHeld(code) != 0)
            turn.held.push_back(code);
    // On disk before the game acts on it: a fatal end in this turn replays too.
    std::string error;
    if (!session.setup->recording->failed && !recordTurn(session.setup->recording, turn, &error))
        reportFailure(error);
    const std::vector<int32_t> presses = std::move(turn.presses);
    turn = ScriptLine{};
    for (const int32_t code : presses)
        deliverPress(code);
    handleHeldKeys();
}

// --- Playback ---------------------------------------------------------------------

// The viewer's keys do not play: only Esc, which ends the show.
void playKeyDown(const InputEvent& event)
{
    if (static_cast<int32_t>(event.message & 0xff) == keyEsc)
        deliverPress(keyEsc);
}

// The viewer's own Alt+Enter changes the display, not the game being shown.
void playModeSwitch(int32_t, int32_t) {}

void playUpdate()
{
    ++session.turn;
    const ScriptLine* line =
        lineForTurn(session.setup->script, session.turn, &session.cursor, &session.firstTurn);
    session.held = line != nullptr ? line->held : std::vector<int32_t>{};
    if (line != nullptr && session.turn == session.firstTurn) {
        if (line->modeSwitch)
            resetWorld();   // what the game's mode-switch handler does
        for (const int32_t code : line->presses)
            deliverPress(code);
    }
    handleHeldKeys();
}

// --- Both ----------------------------------------------------------------------------

void writeTrace()
{
    DemoSetup& setup = *session.setup;
    if (setup.trace == nullptr)
        return;
    const DrawTarget* frame = currentDrawTarget();
    if (frame == nullptr)
        return;
    const std::string line = formatTraceLine(currentTraceRecord(session.turn, *frame));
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
    if (setup.mode == DemoMode::play && session.turn >= setup.script.totalTurns && !session.quitting) {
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
    setUpdateHandler(play ? playUpdate : recordUpdate);
    setKeyDownHandler(play ? playKeyDown : recordKeyDown);
    setModeSwitchHandler(play ? playModeSwitch : recordModeSwitch);
    if (play) {
        setHeldKeySource(scriptHeldKey);
        playInAWindow();
    }
    const int32_t result = runLoop();
    setHeldKeySource(nullptr);
    releaseWorld();
    return session.outputFailed && result == 0 ? demoExitCantCreate : result;
}
