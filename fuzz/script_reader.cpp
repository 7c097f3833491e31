// Fuzz target: the replay script parser takes any text and either gives turns or names the bad line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "script/script.h"
#include "targets.h"

namespace {

void checkScript(const Script& script)
{
    int64_t turns = 0;
    for (const ScriptRun& run : script.runs) {
        if (run.turns < 1 || run.lineNumber < 1 || run.firstCode > script.codes.size())
            std::abort();
        turns += run.turns;
    }
    if (turns != script.totalTurns || turns > maxScriptTurns)
        std::abort();
    // The turns of the first and the last run are found where they are.
    ScriptCursor cursor;
    if (turns > 0 && lineForTurn(script, 1, &cursor)->lineNumber != script.runs.front().lineNumber)
        std::abort();
    if (turns > 0 && lineForTurn(script, turns, &cursor)->lineNumber != script.runs.back().lineNumber)
        std::abort();
    if (lineForTurn(script, turns + 1, &cursor) != nullptr)
        std::abort();
}

}   // namespace

int fuzzScript(const uint8_t* data, size_t size)
{
    const ScriptParse parse = parseScript(std::string_view(reinterpret_cast<const char*>(data), size));
    if (parse.ok)
        checkScript(parse.script);
    else if (parse.errorLine < 1 || parse.error.empty())
        std::abort();
    return 0;
}
