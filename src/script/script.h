// Replay scripts: lines of "N token..." turned into the input of each loop turn.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.h"

// One script line: N turns with the same held keys; the presses (character
// codes, in script order) and a mode switch (+altenter) come once, at the
// start of the first of them.
struct ScriptLine {
    int32_t turns = 0;
    TurnInput input;
    int32_t lineNumber = 0;   // where it stands in the text
};

struct Script {
    std::vector<ScriptLine> lines;
    int64_t totalTurns = 0;
};

// The outcome of parsing: on failure, errorLine is the first malformed line
// (counted from 1) and error says what is wrong with it.
struct ScriptParse {
    bool ok = false;
    Script script;
    int32_t errorLine = 0;
    std::string error;
};

// The most turns a script may hold: turn numbers are 32-bit.
constexpr int64_t maxScriptTurns = INT32_MAX;

// The longest script line taken: longer ones are refused with their number.
constexpr size_t maxScriptLineBytes = size_t{1} << 20;

// Parses a whole script text; never exits, never throws on bad input.
ScriptParse parseScript(std::string_view text);
// Reads and parses a script from a stream (to its end), in bounded memory
// however long its lines. *readFailed tells a read error from a bad line.
ScriptParse readScript(std::FILE* in, bool* readFailed);

// The line as the parser reads it back: "N" with the held keys, +altenter
// and the presses, in that order; codes without a token are left out.
std::string formatScriptLine(const ScriptLine& line);

// Finds the line that holds turn `turn` (from 1) while turns run in order:
// `cursor` is the index of the current line and `firstTurn` its first turn,
// both advanced as the turns go by. Returns null past the end.
const ScriptLine* lineForTurn(const Script& script, int64_t turn, size_t* cursor, int64_t* firstTurn);

// Where a script stands while its turns run in order.
struct ScriptCursor {
    size_t line = 0;
    int64_t firstTurn = 1;
};

// The input of turn `turn` (from 1, in order): its line's held keys, and on
// the line's first turn its presses and mode switch. False past the end.
bool scriptTurnInput(const Script& script, int64_t turn, ScriptCursor* cursor, TurnInput* input);
