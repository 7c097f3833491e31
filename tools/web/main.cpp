// The game program in a browser page. The page passes the game's own words,
// or for its replay and timedemo modes a script of turns that takes the
// keyboard's place:
//   --script FILE [--ms-per-turn MS] [--trace] [--timedemo]
// With --trace every finished turn goes to the page as one trace line, the
// same line skeleton-replay writes.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/exit.h"
#include "platform/frame.h"
#include "platform/input.h"
#include "platform/overlay.h"
#include "platform/web/web.h"
#include "script/gametrace.h"
#include "script/output.h"
#include "script/script.h"
#include "shell/game.h"

namespace {

struct Options {
    std::string script;
    int32_t msPerTurn = 16;
    bool trace = false;
    bool timedemo = false;
    std::vector<const char*> gameWords;
};

struct Replay {
    Script script;
    ScriptCursor cursor;
    std::string name;   // for the overlay's marker of the script played
};

Replay replay;

// clang-format off
EM_JS(void, pageTrace, (const char* line), {
    if (Module.page && Module.page.trace) Module.page.trace(UTF8ToString(line));
});
// clang-format on

// clang-format off
EM_JS(void, pageScriptTotal, (double turns), {
    if (Module.page && Module.page.scriptTotal) Module.page.scriptTotal(turns);
});
// clang-format on

bool parseArguments(int argc, char** argv, Options* o)
{
    o->gameWords.push_back(argc > 0 ? argv[0] : "skeleton");
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--script" && i + 1 < argc) {
            o->script = argv[++i];
        } else if (word == "--ms-per-turn" && i + 1 < argc) {
            const long ms = std::strtol(argv[++i], nullptr, 10);
            if (ms < 0 || ms > 100000)
                return false;
            o->msPerTurn = static_cast<int32_t>(ms);
        } else if (word == "--trace") {
            o->trace = true;
        } else if (word == "--timedemo") {
            o->timedemo = true;
        } else {
            o->gameWords.push_back(argv[i]);
        }
    }
    o->gameWords.push_back(nullptr);
    return true;
}

// The state after a turn, in skeleton-replay's trace format, without its newline.
std::string stateLine(int32_t turn)
{
    std::string line = formatTraceLine(currentTraceRecord(turn, web::frame()));
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    return line;
}

bool readWholeFile(const char* name, std::string* text)
{
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr)
        return false;
    char block[4096];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        text->append(block, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}

// The script's turn, and the overlay's marker of how far it has played.
bool feedTurn(int32_t turn, TurnInput& input)
{
    if (!scriptTurnInput(replay.script, turn, &replay.cursor, &input)) {
        hidePlayback();
        return false;
    }
    showPlayback(replay.name.c_str(), turn, replay.script.totalTurns);
    return true;
}

int32_t startScript(const Options& o)
{
    std::string text;
    if (!readWholeFile(o.script.c_str(), &text)) {
        std::fprintf(stderr, "skeleton: %s: cannot read the script\n", o.script.c_str());
        return exitNoInput;
    }
    ScriptParse parsed = parseScript(text);
    if (!parsed.ok) {
        std::fprintf(stderr, "skeleton: %s:%d: %s\n", o.script.c_str(), parsed.errorLine,
                     parsed.error.c_str());
        return exitUsage;
    }
    replay.script = std::move(parsed.script);
    replay.name = o.script.substr(o.script.find_last_of('/') + 1);
    pageScriptTotal(static_cast<double>(replay.script.totalTurns));
    web::setMsPerTurn(o.msPerTurn);
    setTurnFeeder(feedTurn);
    web::setTimedemo(o.timedemo);
    if (o.trace && !o.timedemo)
        setTurnObserver([](int32_t turn) { pageTrace(stateLine(turn).c_str()); });
    return 0;
}

}   // namespace

// For the page and its tests: the game's state now, as the trace line of
// the last turn run.
extern "C" EMSCRIPTEN_KEEPALIVE const char* webGameState()
{
    static std::string line;
    line = stateLine(currentTurn());
    return line.c_str();
}

int main(int argc, char** argv)
{
    Options o;
    if (!parseArguments(argc, argv, &o)) {
        std::fputs("skeleton: bad page options\n", stderr);
        endProgram(exitUsage);
    }
    if (!o.script.empty()) {
        const int32_t failed = startScript(o);
        if (failed != 0)
            endProgram(failed);
    }
    // The loop never comes back here (the browser runs it); a start-up that
    // ends before the loop does.
    endProgram(runGame(static_cast<int32_t>(o.gameWords.size() - 1), o.gameWords.data()));
}
