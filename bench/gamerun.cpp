// The game on the headless platform, as the benchmark runs it.
#include "gamerun.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <unistd.h>

#include "platform/frame.h"
#include "records/state.h"

// Starts the game on the headless platform, plays scripts through it and gives the cost per frame
// in time or instructions. Script text passes through parseScript; walkScript then starts a new
// game, feeds in each turn's input and times each frame, and the functions here divide by the
// number of turns. The world, the clock and the current directory are shared by the whole process,
// so startGame must come before newGame and two runs cannot overlap. The instruction counts come
// from a separate replay process under valgrind.
Script loadScript(const std::string& path)
{
    const ScriptParse parsed = parseScript(readText(path));
    if (!parsed.ok) {
        std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), parsed.errorLine, parsed.error.c_str());
        std::exit(66);
    }
    return parsed.script;
}

// The parser's ok flag is not looked at here, so pass only text known to parse.
Script scriptOf(const std::string& text)
{
    return parseScript(text).script;
}

void startGame()
{
    headless::reset();
    const char* const args[] = {"skeleton-bench", nullptr};
    // Only a negative result lets the benchmark go on; 0 or more ends the process with code 1.
    if (startUp(1, args) >= 0) {
        std::fprintf(stderr, "skeleton-bench: the game did not start\n");
        std::exit(1);
    }
}

void newGame(int32_t detail)
{
    headless::setClock(0);
    frameCount = 0;
    fpsShown = 0;
    resetWorld();
    // Set after resetWorld, so the requested level stands whatever the reset does to gameState.
    gameState.detailLevel = detail;
}

void drawFrameBySteps(StepTimes& t)
{
    Clock::time_point mark = Clock::now();
    clearFrame();
    Clock::time_point now = Clock::now();
    t.clearNs += nsBetween(mark, now);
    // Each clock reading ends one interval and starts the next, so no time is lost between steps.
    // The time of a showEndBanner call that returns false therefore falls into ns[0].
    mark = now;
    ++t.frames;
    if (showEndBanner()) {
        ++t.bannerFrames;
        // A banner frame raises both frame counters but adds nothing to ns; only its clear is
        // timed.
        return;
    }
    for (int32_t i = 0; i < runningFrameStepCount; ++i) {
        runningFrameSteps[i].run();
        now = Clock::now();
        t.ns[i] += nsBetween(mark, now);
        mark = now;
    }
}

int32_t paintingStep()
{
    for (int32_t i = 0; i < runningFrameStepCount; ++i)
        if (std::strcmp(runningFrameSteps[i].name, "painting") == 0)
            return i;
    // Without a step of that name the last one stands in, so the result is a valid index into ns.
    return runningFrameStepCount - 1;
}

double framesOf(const Script& script)
{
    // walkScript draws one frame per turn. Callers divide by this, so the script needs at least
    // one turn.
    return static_cast<double>(script.totalTurns);
}

double frameNsOnce(const Script& script, int32_t detail)
{
    return walkScript(script, detail, [] { drawFrame(); }) / framesOf(script);
}

double frameNsIn(const std::string& dir, const Script& script, int32_t detail)
{
    // The directory stays changed after the call. A result of 0 means that dir could not be
    // entered.
    if (chdir(dir.c_str()) != 0)
        return 0;
    return frameNsOnce(script, detail);
}

std::string scriptText(const Script& script, int64_t maxTurns, const std::string& first)
{
    std::string text = first;
    int64_t turns = 0;
    for (size_t i = 0; i < script.size(); ++i) {
        const ScriptLine line = script.line(i);
        // Cuts the last line to fit: with maxTurns 199 and lines of 150 and 100 turns, n is 150,
        // then 49, then the walk ends. Turns in `first` are not counted, so the caller allows for
        // them.
        const int64_t n = std::min<int64_t>(line.turns, maxTurns - turns);
        if (n <= 0)
            break;
        ScriptLine walk;
        walk.turns = static_cast<int32_t>(n);
        walk.input.held = line.input.held;
        for (const int32_t code : line.input.presses)
            if (code == keyG)
                walk.input.presses.push_back(code);
        text += formatScriptLine(walk);
        turns += n;
    }
    return text;
}

std::string detailPresses(int32_t detail)
{
    // One press moves the level from 2 to 4, a second from 4 to 1. Each text lasts one turn, which
    // counts as a frame.
    return detail == 1 ? "1 +t +t\n" : detail == 4 ? "1 +t\n" : "1\n";
}

namespace {

// Inclusive instruction count of the first function whose name starts with
// `name` in a callgrind_annotate listing.
double inclusiveCount(const std::string& listing, const std::string& name)
{
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(':' + name + '(') == std::string::npos || line.find("=>") != std::string::npos)
            continue;
        std::string digits;
        // Stops at the first bracket to keep the percentage out, and drops the commas: "1,234
        // (5.6%) ..." gives 1234.
        for (const char c : line.substr(0, line.find('(')))
            if (c >= '0' && c <= '9')
                digits += c;
        if (!digits.empty())
            return std::strtod(digits.c_str(), nullptr);
    }
    return -1;
}

}   // namespace

InstructionCount callgrindPerFrame(const std::string& replay, const std::string& dir,
                                   const std::string& script, int64_t frames, const std::string& outFile)
{
    InstructionCount count;
    // Collection is switched on only inside drawFrame, so start-up and script reading stay out of
    // the total.
    const std::string command =
        "valgrind --tool=callgrind --toggle-collect='drawFrame*' --callgrind-out-file='" + outFile + "' '" +
        replay + "' --data '" + dir + "' '" + script + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return count;
    double total = -1;
    std::istringstream lines(readText(outFile));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0)
            total = std::strtod(line.c_str() + line.find(':') + 1, nullptr);
    const double clear = inclusiveCount(
        outputOf("callgrind_annotate --inclusive=yes --threshold=100 '" + outFile + "' 2>/dev/null"),
        "clearFrame");
    if (total < 0 || clear < 0)
        return count;
    // `frames` must be the number of frames the script draws. With a total of 1,000,000, a clear
    // of 300,000 and 200 frames, the two results are 3500 and 1500.
    count.perFrame = (total - clear) / static_cast<double>(frames);
    count.clearPerFrame = clear / static_cast<double>(frames);
    return count;
}
