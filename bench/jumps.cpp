// Jumps through a recording, as a viewer makes them: a ten-minute recording
// (36 000 turns of the classic level's scenes one after another, deaths,
// wins and new games among them) to its end from its start, and back to
// its middle from its end, which starts the game afresh. The turns between
// run unseen (script/playback), so the time is the game's own logic, turn
// by turn.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "gamerun.h"
#include "measure.h"
#include "script/playback.h"
#include "sections.h"

namespace {

constexpr int64_t tenMinutes = 36000;
const char* const scenes[] = {"walk", "fight", "turn", "die", "collision"};

// The scenes one after another, presses and all, up to 36 000 turns.
Script tenMinuteRecording(const Options& options)
{
    Script recording;
    for (int32_t i = 0; recording.totalTurns < tenMinutes; i = (i + 1) % std::size(scenes)) {
        const Script scene =
            loadScript(options.sourceDir + "/tests/tools/replay/scenes/" + std::string(scenes[i]) + ".txt");
        for (size_t run = 0; run < scene.size() && recording.totalTurns < tenMinutes; ++run) {
            ScriptLine line = scene.line(run);
            line.turns =
                static_cast<int32_t>(std::min<int64_t>(line.turns, tenMinutes - recording.totalTurns));
            appendLine(&recording, line);
        }
    }
    return recording;
}

std::string showMs(const Spread& s)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.0f ms [%.0f-%.0f]", s.median / 1e6, s.low / 1e6, s.high / 1e6);
    return text;
}

// Stands at turn `from` (untimed), then jumps to `to`; the nanoseconds of the jump.
double jumpNs(const Script& script, int64_t from, int64_t to)
{
    newGame(2);
    Playback playback;
    startPlayback(playback, script);
    TurnInput input;
    askPlaybackJump(playback, from);
    nextPlaybackTurn(playback, &input);
    return timeNs([&] {
        askPlaybackJump(playback, to);
        nextPlaybackTurn(playback, &input);
    });
}

}   // namespace

void jumpSection(const Options& options)
{
    const Script script = tenMinuteRecording(options);
    const int64_t total = script.totalTurns;
    const PairResult r = alternate(
        options.pairs, [&] { return jumpNs(script, 1, total); },
        [&] { return jumpNs(script, total, total / 2); });
    std::printf("\nJumps through a recording of %lld turns (10:00; the regression scenes in a row),\n"
                "the turns between run unseen; median of %d runs each, alternated, [lowest-highest]\n",
                static_cast<long long>(total), options.pairs);
    std::printf("  %-34s %s   %.2f us a turn\n", "to the end from the start", showMs(r.a).c_str(),
                r.a.median / 1000 / static_cast<double>(total));
    std::printf("  %-34s %s\n", "back to the middle from the end", showMs(r.b).c_str());
}
