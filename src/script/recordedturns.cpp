// Turns into the lines of a recording.
#include "script/recordedturns.h"

#include <algorithm>
#include <cstdint>

#include "platform/keytable.h"

// Reduces a turn's input to the game's keys, folds equal turns into a run and keeps that run's
// line last in the text. Held keys come out in table order because addToRun compares the lists
// element by element. The same keys in another order would start a new run.
TurnInput gameKeysOf(const TurnInput& input)
{
    TurnInput kept;
    for (const GameKey& key : gameKeys)
        if (key.kind == KeyKind::held &&
            std::find(input.held.begin(), input.held.end(), key.code) != input.held.end())
            kept.held.push_back(key.code);
    for (const int32_t message : input.presses)
        if (findGameKey(message & 0xff, KeyKind::press) != nullptr)
            kept.presses.push_back(message & 0xff);
    kept.modeSwitch = input.modeSwitch;
    return kept;
}

bool addToRun(ScriptLine* run, const TurnInput& turn)
{
    // Presses belong to a run's first turn, so turns without them can still lengthen it. A run of
    // 0 turns is the empty start, and a full count starts a new line.
    if (run->turns > 0 && run->turns < INT32_MAX && turn.presses.empty() && !turn.modeSwitch &&
        turn.held == run->input.held) {
        ++run->turns;
        return true;
    }
    *run = ScriptLine{1, turn};
    return false;
}

void startRecordingText(RecordingText* recording, const std::string& header)
{
    *recording = RecordingText{};
    recording->text = header;
    recording->lineStart = header.size();
}

bool recordTurnText(RecordingText* recording, const TurnInput& turn)
{
    const bool lengthened = addToRun(&recording->run, turn);
    if (!lengthened)
        recording->lineStart = recording->text.size();
    recording->text.resize(recording->lineStart);
    recording->text += formatScriptLine(recording->run);
    return !lengthened;
}
