// The bot's report, line by line, and the record of where life was lost.
#include "report.h"

#include <algorithm>
#include <cstdio>

#include "records/state.h"

namespace {

constexpr int32_t turnsPerSecond = 60;

template <typename T>
T median(std::vector<T> values)
{
    if (values.empty())
        return T{};
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}   // namespace

SeedRun playSeed(const BotOptions& options)
{
    SeedRun run;
    run.seed = static_cast<int64_t>(options.seed);
    // The bot chooses each turn from the world as the last frame left it, so
    // a drop of life since the last choice happened in the turn just run.
    int32_t lastLife = 0;
    BotOptions watched = options;
    watched.onTurn = [&](const BotTurn& turn) {
        if (turn.turn > 1 && player.life < lastLife)
            run.lifeLost.push_back({player.x, player.y, lastLife - player.life});
        lastLife = player.life;
        if (options.onTurn)
            options.onTurn(turn);
    };
    run.result = playGame(watched);
    // The last turn, the one that ended the game, has no choice after it.
    if (run.result.turns > 0 && player.life < lastLife)
        run.lifeLost.push_back({player.x, player.y, lastLife - player.life});
    return run;
}

std::string gameClock(int32_t turns)
{
    char text[32];
    const int32_t seconds = turns / turnsPerSecond;
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    return text;
}

std::string seedLine(const SeedRun& run)
{
    const BotResult& r = run.result;
    const char* outcome = r.won ? "won" : r.timedOut ? "gave up" : "lost";
    return "seed " + std::to_string(run.seed) + ": " + outcome + " after " + std::to_string(r.turns) +
           " turns (" + gameClock(r.turns) + "), life " + std::to_string(r.life) + ", robots " +
           std::to_string(r.destroyed) + "/" + std::to_string(r.total) + ", two or more saw it for " +
           std::to_string(r.worstExposure) + " turns";
}

SeedOutcome outcomeOf(const BotResult& result)
{
    return SeedOutcome{result.won, result.life, result.turns};
}

std::string summaryLine(const std::vector<SeedOutcome>& outcomes, bool god)
{
    int32_t won = 0;
    std::vector<int32_t> lifeLeft, wonTurns;
    for (const SeedOutcome& o : outcomes) {
        won += o.won ? 1 : 0;
        lifeLeft.push_back(o.won ? o.life : 0);
        if (o.won)
            wonTurns.push_back(o.turns);
    }
    return "bot: " + std::to_string(won) + "/" + std::to_string(outcomes.size()) + " won " +
           (god ? "with" : "without") + " god mode; median life left " + std::to_string(median(lifeLeft)) +
           "; median turns " + std::to_string(median(wonTurns));
}
