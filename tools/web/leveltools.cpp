// The level editor's tools in the browser: the level compiler, the ring
// writer and the fair-play bot, the same code as skeleton-bspc,
// skeleton-rings and skeleton-bot, called by the editor's worker with text
// in and text out. Every answer stays valid until the next call.
#include <emscripten.h>

#include <cstdio>
#include <string>
#include <vector>

#include "compile.h"
#include "report.h"
#include "tokens.h"

namespace {

// What the editor calls the two sources in its messages, as the files it saves.
const std::string planName = "level.plan";
const std::string ringsName = "robots.txt";

struct Answer {
    std::string text;        // the compiled file, or the refusal
    std::string figures;     // what was made, as numbers
    int32_t errorLine = 0;   // the line a refusal names
};

Answer answer;

std::string number(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

}   // namespace

extern "C" {

// Compiles the LENGTH bytes of a plan's text. 1: compiled, ltText is test.bsp and ltFigures "walls
// nodes splits depth"; 0: refused, ltText is the message and ltErrorLine its line.
EMSCRIPTEN_KEEPALIVE int32_t ltCompilePlan(const char* text, int32_t length)
{
    const LevelBuild b = compileLevel(std::string(text, static_cast<size_t>(length)), planName);
    answer = Answer{b.ok ? b.bsp : b.error, "", b.errorLine};
    if (b.ok)
        answer.figures = std::to_string(b.plan.walls.size()) + " " + std::to_string(b.tree.nodes.size()) +
                         " " + std::to_string(b.tree.splits) + " " + std::to_string(b.tree.depth);
    return b.ok ? 1 : 0;
}

// Makes gegner.dat of ring sources; ltFigures is "robots waypoints".
EMSCRIPTEN_KEEPALIVE int32_t ltCompileRings(const char* text, int32_t length)
{
    const RobotBuild b = compileRobots(std::string(text, static_cast<size_t>(length)), ringsName);
    answer = Answer{b.ok ? b.dat : b.error, "", b.errorLine};
    if (b.ok)
        answer.figures = std::to_string(b.rings.size()) + " " + std::to_string(b.waypoints);
    return b.ok ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* ltText()
{
    return answer.text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* ltFigures()
{
    return answer.figures.c_str();
}

EMSCRIPTEN_KEEPALIVE int32_t ltErrorLine()
{
    return answer.errorLine;
}

// Plays one seed on the level in the working directory. The answer's first
// line is skeleton-bot's line for the seed; the second "won turns life
// destroyed total worstExposure shots timedOut"; then one "x y amount" line
// for every turn in which the player lost life.
EMSCRIPTEN_KEEPALIVE const char* ltPlaySeed(double seed, int32_t maxTurns)
{
    BotOptions options;
    options.seed = static_cast<uint64_t>(seed);
    options.maxTurns = maxTurns;
    const SeedRun run = playSeed(options);
    const BotResult& r = run.result;
    std::string out = seedLine(run) + "\n";
    for (const int32_t v : {int32_t{r.won}, r.turns, r.life, r.destroyed, r.total, r.worstExposure, r.shots,
                            int32_t{r.timedOut}})
        out += std::to_string(v) + " ";
    out.back() = '\n';
    for (const LifeLoss& loss : run.lifeLost)
        out += number(loss.x) + " " + number(loss.y) + " " + std::to_string(loss.amount) + "\n";
    answer = Answer{out, "", 0};
    return answer.text.c_str();
}

// skeleton-bot's summary line of games given as "won life turns" lines.
EMSCRIPTEN_KEEPALIVE const char* ltSummary(const char* outcomes, int32_t length)
{
    std::vector<SeedOutcome> games;
    WordReader words{std::string_view(outcomes, static_cast<size_t>(length))};
    std::string_view won, life, turns;
    while (words.next(&won) && words.next(&life) && words.next(&turns)) {
        int64_t w = 0, l = 0, t = 0;
        if (!parseInteger(won, &w) || !parseInteger(life, &l) || !parseInteger(turns, &t))
            break;
        games.push_back(SeedOutcome{w != 0, static_cast<int32_t>(l), static_cast<int32_t>(t)});
    }
    answer = Answer{summaryLine(games, false), "", 0};
    return answer.text.c_str();
}

}   // extern "C"
