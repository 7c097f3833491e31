// What the fair-play bot reports: one line per seed and the summary that
// skeleton-bot prints, and where on the plan the player lost life. The
// editor's fair-play check in the browser plays and reports by these calls.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "bot.h"

// Life lost in one turn, where the player stood at the end of it.
struct LifeLoss {
    double x = 0, y = 0;
    int32_t amount = 0;
};

struct SeedRun {
    int64_t seed = 0;
    BotResult result;
    std::vector<LifeLoss> lifeLost;
};

// Plays one game with options' seed in the working directory (as playGame),
// noting every turn in which the player lost life.
SeedRun playSeed(const BotOptions& options);

// "seed S: won after T turns (M:SS), life L, robots D/N, two or more saw it for E turns"
std::string seedLine(const SeedRun& run);

// What the summary counts of one game.
struct SeedOutcome {
    bool won = false;
    int32_t life = 0;
    int32_t turns = 0;
};

SeedOutcome outcomeOf(const BotResult& result);

// "bot: W/N won without god mode; median life left L; median turns T": life
// left counts a lost game as 0, the turns are those of the won games.
std::string summaryLine(const std::vector<SeedOutcome>& outcomes, bool god);

// Turns as the game's minutes and seconds at 60 turns a second, "M:SS".
std::string gameClock(int32_t turns);
