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
    for (const ScriptLine& line : script.lines) {
        if (line.turns < 1 || line.lineNumber < 1)
            std::abort();
        turns += line.turns;
    }
    if (turns != script.totalTurns || turns > maxScriptTurns)
        std::abort();
    // The turns of the first and the last line are found where they are.
    size_t cursor = 0;
    int64_t firstTurn = 1;
    if (turns > 0 && lineForTurn(script, 1, &cursor, &firstTurn) != &script.lines.front())
        std::abort();
    if (turns > 0 && lineForTurn(script, turns, &cursor, &firstTurn) != &script.lines.back())
        std::abort();
    if (lineForTurn(script, turns + 1, &cursor, &firstTurn) != nullptr)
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
