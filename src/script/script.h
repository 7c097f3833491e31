// Replay scripts: lines of "N token..." turned into the input of each loop turn.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.h"
#include "platform/keytable.h"

// One script line: N turns with the same held keys; the presses (character
// codes, in script order) and a mode switch (+altenter) come once, at the
// start of the first of them.
struct ScriptLine {
    int32_t turns = 0;
    TurnInput input;
    int32_t lineNumber = 0;   // where it stands in the text
};

// One run of equal turns as the script keeps it: a few bytes however the
// line was written, its key codes in the script's shared list. Consecutive
// lines of the same held keys without presses are one run, so a script
// takes a few times its text in memory at most (1 up a line: one run).
struct ScriptRun {
    int32_t turns = 0;
    int32_t lineNumber = 0;        // of its first line
    uint32_t firstCode : 28 = 0;   // its held keys, then its presses, in Script::codes
    uint32_t heldCount : 3 = 0;    // each held key once, in the order first written
    uint32_t modeSwitch : 1 = 0;
};

// The most key codes a script holds (held keys and presses together).
constexpr size_t maxScriptCodes = (size_t{1} << 28) - 1;

struct Script {
    std::vector<ScriptRun> runs;
    std::vector<uint8_t> codes;   // every run's held keys and presses, run after run
    int64_t totalTurns = 0;

    size_t size() const { return runs.size(); }
    bool empty() const { return runs.empty(); }
    // Run i as a line.
    ScriptLine line(size_t i) const;
};

// Adds a line at the end: it lengthens the last run when it holds the same
// keys (in any order) and presses nothing. Key codes are below 256. False
// (and nothing added) when the turns or the codes would pass what a script
// holds.
bool appendLine(Script* script, const ScriptLine& line);

// The outcome of parsing: on failure, errorLine is the first malformed line
// (counted from 1) and error says what is wrong with it.
struct ScriptParse {
    bool ok = false;
    Script script;
    int32_t errorLine = 0;
    std::string error;
    // The comments before the first line of turns, each without its '#'
    // and its line's '\r' (the first maxHeaderComments; one longer than
    // maxHeaderCommentBytes is kept empty): where a recording says what it
    // was made on.
    std::vector<std::string> leadingComments;
};

constexpr size_t maxHeaderComments = 32;
constexpr size_t maxHeaderCommentBytes = 256;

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
// Appends " TOKEN" for each of CODES that is a key of this kind.
void appendTokens(const std::vector<int32_t>& codes, KeyKind kind, std::string* text);

// Where a script stands while its turns run in order: the run, its first
// turn, and the run as a line (made when the cursor reaches it).
struct ScriptCursor {
    size_t run = 0;
    int64_t firstTurn = 1;
    ScriptLine line;
    size_t lineOf = SIZE_MAX;   // the run `line` was made from
};

// Finds the line that holds turn `turn` (from 1) while turns run in order,
// advancing the cursor as the turns go by; its presses and mode switch
// belong to turn cursor->firstTurn. Null past the end.
const ScriptLine* lineForTurn(const Script& script, int64_t turn, ScriptCursor* cursor);

// The input of turn `turn` (from 1, in order): its line's held keys, and on
// the line's first turn its presses and mode switch. False past the end.
bool scriptTurnInput(const Script& script, int64_t turn, ScriptCursor* cursor, TurnInput* input);
