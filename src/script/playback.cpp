// A recording watched at any speed and from any turn. A jump runs the
// game's own handlers turn by turn with the frame's drawing left out: what
// changes the game (key commands, motion, patrol, sight) runs exactly as
// when every turn is shown, so the turn shown after a jump is the turn a
// replay shows.
#include "script/playback.h"

#include <algorithm>

#include "platform/framework.h"
#include "platform/input.h"
#include "platform/keytable.h"
#include "platform/overlay.h"
#include "records/state.h"
#include "shell/framedriver.h"
#include "shell/game.h"
#include "sim/motion.h"
#include "world/reset.h"

namespace {

// The viewer's keys by set-1 scan code (the keypad's digits give the same
// codes as the arrows and Home and End).
struct ViewerKey {
    int32_t scanCode;
    ViewerAction action;
};
constexpr ViewerKey viewerKeys[] = {
    {72, ViewerAction::faster}, {80, ViewerAction::slower},  {75, ViewerAction::back},
    {77, ViewerAction::ahead},  {71, ViewerAction::toStart}, {79, ViewerAction::toEnd},
};

// The first turn whose presses quit, or the script's last turn.
int64_t endOf(const Script& script)
{
    int64_t first = 1;
    for (size_t i = 0; i < script.size(); ++i) {
        const ScriptLine line = script.line(i);
        if (std::find(line.input.presses.begin(), line.input.presses.end(), keyEsc) !=
            line.input.presses.end())
            return first;
        first += line.turns;
    }
    return script.totalTurns;
}

// One turn of the script as the loop runs it, without its frame's drawing.
void runUnseenTurn(Playback& playback)
{
    TurnInput input;
    if (!scriptTurnInput(*playback.script, ++playback.turn, &playback.cursor, &input))
        return;
    if (input.modeSwitch)
        resetWorld();
    for (const int32_t message : input.presses)
        onKeyDown(InputEvent{static_cast<uint32_t>(message)});
    holdKeys(input.held);
    handleHeldKeys();
    advanceFrameUnseen();
}

// Brings the game to the turn before `target`, silently: a shot heard for
// every turn passed over would be a burst of noise.
void jumpBefore(Playback& playback, int64_t target)
{
    if (target <= playback.turn) {
        startAfresh();
        playback.turn = 0;
        playback.cursor = ScriptCursor{};
    }
    const int32_t soundOn = gameState.soundOn;
    gameState.soundOn = 0;
    while (playback.turn + 1 < target)
        runUnseenTurn(playback);
    gameState.soundOn = soundOn;
}

}   // namespace

void startPlayback(Playback& playback, const Script& script)
{
    playback = Playback{};
    playback.script = &script;
    playback.lastTurn = endOf(script);
}

ViewerCommand viewerCommand(int32_t message)
{
    const int32_t character = message & 0xff;
    const int32_t scanCode = (message >> 8) & 0xff;
    if (character >= '0' && character <= '9')
        return {ViewerAction::toTenth, character - '0'};
    if (character != 0)
        return {};
    for (const ViewerKey& key : viewerKeys)
        if (key.scanCode == scanCode)
            return {key.action, 0};
    return {};
}

bool applyViewerCommand(Playback& playback, const ViewerCommand& command)
{
    const int32_t speed = playback.speed;
    // Steps count from the turn shown, or from the one a jump asked for
    // will show: two steps before the next turn (pressed quickly, or while
    // paused) go twice as far.
    const int64_t from = playback.jumpTo > 0 ? playback.jumpTo : playback.turn;
    switch (command.action) {
    case ViewerAction::none:
        break;
    case ViewerAction::slower:
        playback.speed = std::max(playback.speed - 1, 0);
        break;
    case ViewerAction::faster:
        playback.speed = std::min(playback.speed + 1, playbackSpeedCount - 1);
        break;
    case ViewerAction::back:
        askPlaybackJump(playback, from - playbackStepTurns);
        break;
    case ViewerAction::ahead:
        askPlaybackJump(playback, from + playbackStepTurns);
        break;
    case ViewerAction::toStart:
        askPlaybackJump(playback, 1);
        break;
    case ViewerAction::toEnd:
        askPlaybackJump(playback, playback.lastTurn);
        break;
    case ViewerAction::toTenth:
        askPlaybackJump(playback, 1 + (playback.lastTurn - 1) * command.tenth / 10);
        break;
    }
    return playback.speed != speed;
}

void askPlaybackJump(Playback& playback, int64_t turn)
{
    playback.jumpTo = std::clamp<int64_t>(turn, 1, std::max<int64_t>(playback.lastTurn, 1));
}

void carryOutJump(Playback& playback)
{
    if (playback.jumpTo <= 0)
        return;
    const int64_t target = playback.jumpTo;
    playback.jumpTo = 0;
    if (target != playback.turn + 1)
        jumpBefore(playback, target);
}

bool nextPlaybackTurn(Playback& playback, TurnInput* input)
{
    carryOutJump(playback);
    if (playback.turn >= playback.script->totalTurns)
        return false;
    TurnInput shown;
    scriptTurnInput(*playback.script, ++playback.turn, &playback.cursor, &shown);
    if (shown.modeSwitch)
        resetWorld();
    shown.modeSwitch = false;
    *input = std::move(shown);
    return true;
}

void carryOutViewerCommand(Playback& playback, const ViewerCommand& command)
{
    if (!applyViewerCommand(playback, command))
        return;
    const PlaybackSpeed& speed = playbackSpeeds[playback.speed];
    setTurnPace(speed.turnsPerPicture, speed.picturesPerTurn);
}

bool watchTurn(Playback& playback, const char* name, TurnInput& input)
{
    bool viewerQuits = false;
    for (const int32_t message : input.presses) {
        carryOutViewerCommand(playback, viewerCommand(message));
        viewerQuits = viewerQuits || (message & 0xff) == keyEsc;
    }
    TurnInput shown;
    if (!nextPlaybackTurn(playback, &shown))
        return false;
    if (viewerQuits)
        shown.presses.insert(shown.presses.begin(), keyEsc);
    shown.modeSwitch = input.modeSwitch;
    input = std::move(shown);
    showPlayback(name, playback.turn, playback.lastTurn,
                 playback.speed == normalPlaybackSpeed ? "" : playbackSpeeds[playback.speed].text);
    return true;
}
