// The fair-play bot: plays the real game on the headless platform, turn by
// turn, with only what a player at the screen has.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Robot;

// A robot takes a player this many turns to notice, at the least; each
// sighting adds a random jitter of up to reactionJitter turns on top.
constexpr int32_t reactionTurns = 12;
constexpr int32_t reactionJitter = 8;

// One turn as the bot chose it, shown to an onlooker before the game runs it.
struct BotTurn {
    int32_t turn = 0;
    std::vector<int32_t> held;       // scan codes
    const Robot* target = nullptr;   // the robot the bot acts on this turn, if any
    int32_t targetSeenSince = 0;     // first turn of the target's present sighting
};

struct BotOptions {
    uint64_t seed = 1;
    bool god = false;           // presses g on the first turn, for comparison
    int32_t maxTurns = 30000;   // a game still running then counts as lost
    // Called before each turn with the bot's choice; the world is as the last
    // frame showed it (tests check the bot's rules here).
    std::function<void(const BotTurn&)> onTurn;
};

struct BotResult {
    bool won = false;
    bool timedOut = false;
    int32_t turns = 0;
    int32_t life = 0;
    int32_t destroyed = 0;
    int32_t total = 0;
    int32_t worstExposure = 0;   // longest run of turns in which two or more robots saw the player
    int32_t shots = 0;
    std::string script;   // the run as a skeleton-replay script
};

// Plays one game in the working directory, which holds the game's six data
// files. Deterministic for a seed.
BotResult playGame(const BotOptions& options);
