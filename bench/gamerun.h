// The game on the headless platform, as the benchmark runs it: start-up, new
// games, scripts walked turn by turn, frames taken step by step.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "measure.h"
#include "platform/framework.h"
#include "platform/headless/headless.h"
#include "platform/keytable.h"
#include "script/output.h"
#include "script/script.h"
#include "shell/framedriver.h"
#include "shell/game.h"
#include "sim/motion.h"
#include "world/reset.h"

Script loadScript(const std::string& path);   // exit code 66 when it does not parse
Script scriptOf(const std::string& text);

// Starts the game in the current directory on the headless platform.
void startGame();
// A new game as at start-up: clock 0, frame-rate count cleared.
void newGame(int32_t detail);

// One frame through the game's own steps, each one timed into ns (the
// clear first, then runningFrameSteps in order); bannerFrames counts the
// frames the end banner took when the game was over.
struct StepTimes {
    double clearNs = 0;
    double ns[runningFrameStepCount] = {};
    int64_t frames = 0;
    int64_t bannerFrames = 0;
};

void drawFrameBySteps(StepTimes& t);
// Where the painting step stands in runningFrameSteps.
int32_t paintingStep();

// Runs the script's turns as the replay tool does; `draw` makes each
// frame. Returns the nanoseconds spent in `draw`; hashes, when given,
// receive each frame's hash.
template <typename Draw>
double walkScript(const Script& script, int32_t detail, Draw draw, std::vector<uint64_t>* hashes = nullptr)
{
    newGame(detail);
    double ns = 0;
    ScriptCursor cursor;
    for (int64_t turn = 1;; ++turn) {
        const ScriptLine* line = lineForTurn(script, turn, &cursor);
        if (line == nullptr)
            break;
        headless::setClock(static_cast<int32_t>(turn * 16));
        if (turn == cursor.firstTurn)
            for (const int32_t code : line->input.presses)
                if (code != keyEsc && code != keyT)   // no quitting, and the detail level stays
                    onKeyDown(InputEvent{static_cast<uint32_t>(code)});
        headless::setHeldKeys(line->input.held);
        handleHeldKeys();
        ns += timeNs(draw);
        if (hashes != nullptr)
            hashes->push_back(hashFrame(headless::frame()));
    }
    return ns;
}

double framesOf(const Script& script);
// One run of the script with drawFrame, in nanoseconds per frame.
double frameNsOnce(const Script& script, int32_t detail);
// One run of the script in the game folder dir, in nanoseconds per frame.
double frameNsIn(const std::string& dir, const Script& script, int32_t detail);

// The script's first maxTurns turns in the game's script words, after the
// lines of `first`; of the presses only god mode is kept.
std::string scriptText(const Script& script, int64_t maxTurns, const std::string& first);
// The presses that set the detail level from its start value, 2.
std::string detailPresses(int32_t detail);

// Instructions per frame of drawFrame, by callgrind, of skeleton-replay
// running a script file in a game folder; apart from them the clear's
// memset, which valgrind counts byte by byte. Both -1 when not measured.
struct InstructionCount {
    double perFrame = -1;        // without the clear
    double clearPerFrame = -1;   // the clear's own count
};
InstructionCount callgrindPerFrame(const std::string& replay, const std::string& dir,
                                   const std::string& script, int64_t frames, const std::string& outFile);
