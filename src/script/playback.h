// Watching a recording: its turns in order at a speed the viewer picks, and
// jumps to any turn, the turns between run unseen as fast as they go (from
// the start when the jump goes back). The desktop's demo program and the
// page share it; each platform paces the pictures (setTurnPace).
#pragma once
#include <cstdint>

#include "platform/input.h"
#include "script/script.h"

struct PlaybackSpeed {
    int32_t turnsPerPicture;   // turns drawn for each picture shown
    int32_t picturesPerTurn;   // pictures each turn is shown for
    const char* text;          // as the marker shows it
};

// From a quarter of the game's speed to eight times it.
constexpr PlaybackSpeed playbackSpeeds[] = {
    {1, 4, "1/4x"}, {1, 2, "1/2x"}, {1, 1, "1x"}, {2, 1, "2x"}, {4, 1, "4x"}, {8, 1, "8x"},
};
constexpr int32_t playbackSpeedCount = sizeof playbackSpeeds / sizeof playbackSpeeds[0];
constexpr int32_t normalPlaybackSpeed = 2;

constexpr int64_t playbackTurnsPerSecond = 60;
constexpr int64_t playbackStepTurns = 10 * playbackTurnsPerSecond;   // a step back or ahead: 10 s

struct Playback {
    const Script* script = nullptr;
    ScriptCursor cursor;
    int64_t turn = 0;       // the script's turns run so far: the last one shown
    int64_t lastTurn = 0;   // where it ends: its last turn, or the first one that quits (Esc)
    int32_t speed = normalPlaybackSpeed;
    int64_t jumpTo = 0;   // the turn to show next, when a jump is asked for; 0: none
};

void startPlayback(Playback& playback, const Script& script);

// What the viewer can ask for. The viewer's keys do not play.
enum class ViewerAction { none, slower, faster, back, ahead, toStart, toEnd, toTenth };
struct ViewerCommand {
    ViewerAction action = ViewerAction::none;
    int32_t tenth = 0;   // toTenth: 0 .. 9
};

// The command of a key press (a key-down message: the character in the low
// byte, the set-1 scan code in the next): Up faster, Down slower, Left and
// Right 10 seconds back and ahead, Home the start, End the end, 0 to 9 that
// many tenths of the way. None for every other key.
ViewerCommand viewerCommand(int32_t message);

// Carries a command out: a speed at once (true when it changed, so that the
// platform's pace follows), a jump at the next turn.
bool applyViewerCommand(Playback& playback, const ViewerCommand& command);

// applyViewerCommand, and the platform's pace set anew when the speed changed.
void carryOutViewerCommand(Playback& playback, const ViewerCommand& command);

// Asks to show turn `turn` next (kept within 1 .. lastTurn).
void askPlaybackJump(Playback& playback, int64_t turn);

// Carries out the jump asked for, if any, now: the game stands at the turn
// before the one to show next (nextPlaybackTurn does it when it was not).
void carryOutJump(Playback& playback);

// The input of the next turn to show, after the jump asked for, if any.
// The script's own switch between full screen and a window has started its
// new game already (the input's modeSwitch is left for the viewer's display).
// False past the end.
bool nextPlaybackTurn(Playback& playback, TurnInput* input);

// One turn of a recording being watched, for a feeder that sees the
// platform's input of the turn: the viewer's presses are carried out as
// commands and do not play, except Esc, which ends the show; the viewer's
// mode switch changes the display only. The input becomes the recording's
// next turn (after a jump asked for), and the marker shows how far it has
// come under NAME. False past the end.
bool watchTurn(Playback& playback, const char* name, TurnInput& input);
