// The turns of a live game as a recording keeps them: the game's own keys
// only, presses by their character, and runs of equal turns on one line.
// The desktop's demo program writes them to a file as they come, the page
// keeps them in memory; both make the same lines.
#pragma once
#include <cstddef>
#include <string>

#include "platform/input.h"
#include "script/script.h"

// The game's keys of a turn's input: the held keys of the key table, each
// once and in its order; the presses of the table, as their character
// codes; the mode switch. Whatever else the platform saw, the game ignores.
TurnInput gameKeysOf(const TurnInput& input);

// Adds a turn to the run being recorded: true when it lengthens the run (a
// turn of the run's held keys without presses or switch: the run's line is
// to be written anew, in its place), false when it starts a new run.
bool addToRun(ScriptLine* run, const TurnInput& turn);

// A recording in memory: its header, then a line a run.
struct RecordingText {
    std::string text;
    size_t lineStart = 0;   // where the line of the current run begins
    ScriptLine run;
};

void startRecordingText(RecordingText* recording, const std::string& header);
// Adds a turn (gameKeysOf already); true when it started a new line.
bool recordTurnText(RecordingText* recording, const TurnInput& turn);
