// The game program in a browser page. The page passes the game's own words,
// or for its replay and timedemo modes a script of turns that takes the
// keyboard's place, or a game to record, or a recording to watch:
//   --script FILE [--ms-per-turn MS] [--trace] [--timedemo]
//   --record [--level NAME] [--trace]
//   --watch FILE [--level NAME] [--force] [--trace]
// With --trace every finished turn goes to the page as one trace line, the
// same line skeleton-replay writes. --level names the shipped level the
// page put in the game's folder.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/exit.h"
#include "platform/frame.h"
#include "platform/framework.h"
#include "platform/input.h"
#include "platform/overlay.h"
#include "platform/web/web.h"
#include "script/gametrace.h"
#include "script/output.h"
#include "script/playback.h"
#include "script/recordedturns.h"
#include "script/recording.h"
#include "script/script.h"
#include "shell/game.h"
#include "version.h"

namespace {

struct Options {
    std::string script;
    std::string watch;
    std::string level;
    int32_t msPerTurn = 16;
    bool trace = false;
    bool timedemo = false;
    bool record = false;
    bool force = false;
    std::vector<const char*> gameWords;
};

struct Replay {
    Script script;
    ScriptCursor cursor;
    std::string name;      // for the overlay's marker of the script played
    Playback playback;     // a recording watched
    RecordingText taken;   // a game recorded
};

Replay replay;

// clang-format off
EM_JS(void, pageRecorded, (int32_t newLine, const char* line), {
    if (Module.page && Module.page.recorded) Module.page.recorded(newLine !== 0, UTF8ToString(line));
});
// clang-format on

// clang-format off
EM_JS(void, pageWatched, (double turn, double lastTurn, const char* speed), {
    if (Module.page && Module.page.watched) Module.page.watched(turn, lastTurn, UTF8ToString(speed));
});
// clang-format on

// clang-format off
EM_JS(void, pageLevelRefused, (const char* text), {
    if (Module.page && Module.page.levelRefused) Module.page.levelRefused(UTF8ToString(text));
});
// clang-format on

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
        } else if (word == "--watch" && i + 1 < argc) {
            o->watch = argv[++i];
        } else if (word == "--level" && i + 1 < argc) {
            o->level = argv[++i];
        } else if (word == "--record") {
            o->record = true;
        } else if (word == "--force") {
            o->force = true;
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

// Reads and parses a script or recording; 0, or the exit code after a message.
int32_t loadScript(const std::string& path, ScriptParse* parsed)
{
    std::string text;
    if (!readWholeFile(path.c_str(), &text)) {
        std::fprintf(stderr, "skeleton: %s: cannot read the script\n", path.c_str());
        return exitNoInput;
    }
    *parsed = parseScript(text);
    if (!parsed->ok) {
        std::fprintf(stderr, "skeleton: %s:%d: %s\n", path.c_str(), parsed->errorLine, parsed->error.c_str());
        return exitUsage;
    }
    replay.name = path.substr(path.find_last_of('/') + 1);
    return 0;
}

// The digests of the level in the game's folder.
LevelDigests levelHere()
{
    std::string bsp, robots;
    if (!readWholeFile("test.bsp", &bsp) || !readWholeFile("gegner.dat", &robots))
        return LevelDigests{};
    return digestLevel(bsp, robots);
}

void traceTurns(bool trace, int64_t (*turnShown)())
{
    static int64_t (*shown)() = nullptr;
    shown = turnShown;
    if (trace)
        setTurnObserver([](int32_t) { pageTrace(stateLine(static_cast<int32_t>(shown())).c_str()); });
}

int32_t startScript(const Options& o)
{
    ScriptParse parsed;
    if (const int32_t failed = loadScript(o.script, &parsed))
        return failed;
    // A paced script's clock is its turn times the milliseconds a turn; it
    // has to stay within the game's 32-bit clock to its last turn.
    if (!o.timedemo && static_cast<int64_t>(o.msPerTurn) * parsed.script.totalTurns > INT32_MAX) {
        std::fprintf(stderr,
                     "skeleton: %s: the game's clock would pass 2147483647 ms; use fewer turns or "
                     "fewer ms a turn\n",
                     o.script.c_str());
        return exitUsage;
    }
    replay.script = std::move(parsed.script);
    pageScriptTotal(static_cast<double>(replay.script.totalTurns));
    web::setMsPerTurn(o.msPerTurn);
    setTurnFeeder(feedTurn);
    web::setTimedemo(o.timedemo);
    traceTurns(o.trace && !o.timedemo, [] { return static_cast<int64_t>(currentTurn()); });
    return 0;
}

// The turns of the game played, kept as a recording that the page is given
// line by line (the first time the header), the game's keys of each turn
// before the game acts on them.
bool recordTurn(int32_t, TurnInput& input)
{
    input = gameKeysOf(input);
    const bool newLine = recordTurnText(&replay.taken, input);
    pageRecorded(newLine ? 1 : 0, replay.taken.text.c_str() + replay.taken.lineStart);
    return true;
}

void startRecording(const Options& o)
{
    RecordingHeader header;
    header.program = std::string("skeleton-web ") + skeletonVersion;
    header.level = validLevelName(o.level) ? o.level : "";
    header.digests = levelHere();
    startRecordingText(&replay.taken, formatRecordingHeader(header));
    pageRecorded(1, replay.taken.text.c_str());
    web::setLiveFeeder(true);
    setTurnFeeder(recordTurn);
    traceTurns(o.trace, [] { return static_cast<int64_t>(currentTurn()); });
}

// A recording made on other files than the level in the game's folder is
// refused, unless the player said to play it anyway; 0, or the exit code.
int32_t checkLevel(const Options& o, const RecordingHeader& header)
{
    const LevelDigests here = levelHere();
    if (matchLevel(header, here) != LevelMatch::differs)
        return 0;
    const std::string text =
        levelMismatch(replay.name, header, o.level.empty() ? "the level given" : o.level, here);
    if (o.force) {
        std::fprintf(stderr, "skeleton: %s; playing it here anyway\n", text.c_str());
        return 0;
    }
    std::fprintf(stderr, "skeleton: %s\n", text.c_str());
    pageLevelRefused(text.c_str());
    return exitUsage;
}

bool watchedTurn(int32_t, TurnInput& input)
{
    Playback& playback = replay.playback;
    if (!watchTurn(playback, replay.name.c_str(), input)) {
        hidePlayback();
        return false;
    }
    pageWatched(static_cast<double>(playback.turn), static_cast<double>(playback.lastTurn),
                playbackSpeeds[playback.speed].text);
    return true;
}

void watchModeSwitch(int32_t, int32_t) {}

int32_t startWatching(const Options& o)
{
    ScriptParse parsed;
    if (const int32_t failed = loadScript(o.watch, &parsed))
        return failed;
    if (const int32_t refused = checkLevel(o, parseRecordingHeader(parsed.leadingComments)))
        return refused;
    replay.script = std::move(parsed.script);
    startPlayback(replay.playback, replay.script);
    pageScriptTotal(static_cast<double>(replay.playback.lastTurn));
    web::setLiveFeeder(true);
    setTurnFeeder(watchedTurn);
    traceTurns(o.trace, [] { return replay.playback.turn; });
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

// The page's controls of a recording watched: a step of speed (-1 slower,
// 1 faster), 10 seconds back (-1) or ahead (1), a jump to a turn, carried
// out at once (the next turn shows it), so that the page can time it.
extern "C" EMSCRIPTEN_KEEPALIVE void webWatchSpeed(int32_t step)
{
    carryOutViewerCommand(replay.playback, {step < 0 ? ViewerAction::slower : ViewerAction::faster});
}
extern "C" EMSCRIPTEN_KEEPALIVE void webWatchStep(int32_t direction)
{
    carryOutViewerCommand(replay.playback, {direction < 0 ? ViewerAction::back : ViewerAction::ahead});
}
extern "C" EMSCRIPTEN_KEEPALIVE void webWatchJump(double turn)
{
    // Kept within the recording while still a double (NaN: its start), so
    // that any number the page passes converts.
    const double last = static_cast<double>(std::max<int64_t>(replay.playback.lastTurn, 1));
    const double within = std::isnan(turn) ? 1.0 : std::clamp(turn, 1.0, last);
    askPlaybackJump(replay.playback, static_cast<int64_t>(within));
    carryOutJump(replay.playback);
}

int main(int argc, char** argv)
{
    Options o;
    if (!parseArguments(argc, argv, &o)) {
        std::fputs("skeleton: bad page options\n", stderr);
        endProgram(exitUsage);
    }
    const int32_t failed = !o.script.empty() ? startScript(o) : !o.watch.empty() ? startWatching(o) : 0;
    if (failed != 0)
        endProgram(failed);
    if (o.record)
        startRecording(o);
    // The loop never comes back here (the browser runs it); a start-up that
    // ends before the loop does. Watching, the viewer's Alt+Enter changes
    // the display only: the game shown starts anew when its recording says.
    const char* const* words = o.gameWords.data();
    const int32_t early = startUp(static_cast<int32_t>(o.gameWords.size() - 1), words);
    if (early >= 0)
        endProgram(early);
    if (!o.watch.empty())
        setModeSwitchHandler(watchModeSwitch);
    endProgram(runLoop());
}
