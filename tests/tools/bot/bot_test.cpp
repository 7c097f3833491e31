// The fair-play bot on small levels: its rules, checked turn by turn from
// outside, and the outcome where it must win and where it must lose.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "bot.h"
#include "plan.h"
#include "platform/keytable.h"
#include "records/state.h"
#include "report.h"
#include "rings.h"
#include "script/script.h"
#include "sim/combat.h"
#include "sim/motion.h"
#include "support/fixture.h"
#include "tree.h"
#include "world/robots.h"

namespace {

// A player needs 200 ms to notice a robot: the bot may act no sooner.
constexpr int32_t noticeTurns = 12;

// Writes a whole game folder for a plan and its ring source into the current folder.
void writeLevel(const std::string& planText, const std::string& ringText)
{
    Plan plan;
    Tree tree;
    std::vector<Ring> rings;
    std::string error;
    ASSERT_TRUE(parsePlan(planText, "t.plan", &plan, &error)) << error;
    ASSERT_TRUE(checkStart(plan, "t.plan", &error)) << error;
    ASSERT_TRUE(buildTree(plan.walls, BuildOptions{}, "t.plan", &tree, &error)) << error;
    ASSERT_TRUE(parseRingSource(ringText, "r.txt", &rings, &error)) << error;
    fixture::writeFile("test.bsp", writeTree(tree));
    fixture::writeFile("gegner.dat", writeRobotFile(rings));
    fixture::writeBitmap("wall.bmp", 800, 500);
    fixture::copyShippedFont();
}

// On screen as the player sees it: inside the 90-degree view, no wall between.
bool onScreen(const Robot& r)
{
    const double lateral = (r.x - player.x) * player.r00 + (r.y - player.y) * player.r01;
    const double depth = (r.x - player.x) * player.r10 + (r.y - player.y) * player.r11;
    return depth > 0 && std::fabs(lateral) <= depth &&
           hasLineOfSight(gameState.bspRoot, Point2{r.x, r.y}, Point2{player.x - r.x, player.y - r.y}) == 1;
}

bool holds(const BotTurn& t, int32_t key)
{
    return std::find(t.held.begin(), t.held.end(), key) != t.held.end();
}

// Watches a game from outside: which robots were on screen on which turns,
// and whether the bot ever broke a rule.
struct Referee {
    std::map<const Robot*, std::vector<int32_t>> onScreenTurns;
    int32_t firedAtNothing = 0;
    int32_t actedTooSoon = 0;
    int32_t actedOnUnseen = 0;
    int32_t shots = 0;

    void watch(const BotTurn& t)
    {
        bool anyOnScreen = false;
        for (const Robot* r = gameState.robotList; r != nullptr; r = r->nextRobot)
            if (onScreen(*r)) {
                onScreenTurns[r].push_back(t.turn);
                anyOnScreen = true;
            }
        if (holds(t, keySpace)) {
            ++shots;
            if (!anyOnScreen || t.target == nullptr || !onScreen(*t.target))
                ++firedAtNothing;
        }
        if (t.target != nullptr) {
            const std::vector<int32_t>& seen = onScreenTurns[t.target];
            const bool appeared = std::find(seen.begin(), seen.end(), t.targetSeenSince) != seen.end() &&
                                  std::find(seen.begin(), seen.end(), t.targetSeenSince - 1) == seen.end();
            if (!appeared)
                ++actedOnUnseen;
            if (t.turn - t.targetSeenSince < noticeTurns)
                ++actedTooSoon;
        }
    }
};

class BotTest : public ::testing::Test {
protected:
    fixture::ScratchDir dir;

    BotResult play(uint64_t seed, Referee* referee, int32_t maxTurns = 4000)
    {
        BotOptions options;
        options.seed = seed;
        options.maxTurns = maxTurns;
        if (referee != nullptr)
            options.onTurn = [referee](const BotTurn& t) { referee->watch(t); };
        return playGame(options);
    }
};

// A room with a column; one robot goes round it, out of sight half the time.
const char* const columnRoom = "room\n 0 0 300 0 300 300 0 300\npillar\n 130 170 170 170 170 210 130 210\n";
const char* const roundTheColumn = "robot\n 90 130 210 130 210 250 90 250\n";

TEST_F(BotTest, FiresOnlyAtARobotOnScreenAndNeverBeforeItsReaction)
{
    writeLevel(columnRoom, roundTheColumn);
    for (const uint64_t seed : {1, 2, 3}) {
        Referee referee;
        const BotResult r = play(seed, &referee);
        EXPECT_TRUE(r.won) << "seed " << seed;
        EXPECT_GT(referee.shots, 0);
        EXPECT_EQ(referee.firedAtNothing, 0) << "seed " << seed;
        EXPECT_EQ(referee.actedTooSoon, 0) << "seed " << seed;
        EXPECT_EQ(referee.actedOnUnseen, 0) << "seed " << seed;
    }
}

// The robot stands in full view from the first frame: the bot turns to it
// or fires 12 turns later at the earliest, and the jitter differs by seed.
TEST_F(BotTest, FirstReactionComesAfterTheDelayWithAJitterPerSeed)
{
    writeLevel("room\n 0 0 200 0 200 300 0 300\n", "robot\n 50 200 60 200\n");
    std::map<int32_t, int32_t> delays;
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        int32_t appeared = 0, reacted = 0;
        BotOptions options;
        options.seed = seed;
        options.maxTurns = 600;
        options.onTurn = [&](const BotTurn& t) {
            if (appeared == 0 && gameState.robotList != nullptr && onScreen(*gameState.robotList))
                appeared = t.turn;
            if (reacted == 0 && (t.target != nullptr || holds(t, keySpace)))
                reacted = t.turn;
        };
        const BotResult r = playGame(options);
        EXPECT_TRUE(r.won);
        ASSERT_GT(appeared, 0);
        EXPECT_GE(reacted - appeared, noticeTurns) << "seed " << seed;
        EXPECT_LE(reacted - appeared, noticeTurns + reactionJitter) << "seed " << seed;
        ++delays[reacted - appeared];
    }
    EXPECT_GT(delays.size(), 1u) << "every seed reacted after the same delay";
}

// A robot behind a wall sees nothing and is not seen: the bot walks round
// to find it, and never fires through the wall.
TEST_F(BotTest, FindsARobotBehindAWallAndWins)
{
    writeLevel("room\n 0 0 400 0 400 400 0 400\nwall right\n 0 200 300 200\nwall left\n 0 210 300 210\n"
               "wall left\n 300 200 300 210\n",
               "robot\n 60 300 240 300\n");
    Referee referee;
    const BotResult r = play(5, &referee);
    EXPECT_TRUE(r.won);
    EXPECT_EQ(r.destroyed, 1);
    EXPECT_EQ(referee.firedAtNothing, 0);
    EXPECT_EQ(referee.actedTooSoon, 0);
}

// Ten robots round the start in an open hall, all in sight at once: no
// player could win, and neither does the bot.
TEST_F(BotTest, LosesWhereNobodyCouldWin)
{
    std::string rings;
    for (int32_t k = 0; k < 10; ++k) {
        const int32_t x = 150 + 70 * k;
        rings += "robot\n " + std::to_string(x) + " 500 " + std::to_string(x) + " 700\n";
    }
    writeLevel("room\n -200 -200 1000 -200 1000 1000 -200 1000\n", rings);
    const BotResult r = play(1, nullptr, 2000);
    EXPECT_FALSE(r.won);
    EXPECT_LE(r.life, 0);
    EXPECT_LT(r.turns, 1000);
    EXPECT_GE(r.worstExposure, 30);
}

TEST_F(BotTest, SameSeedSameGame)
{
    writeLevel(columnRoom, roundTheColumn);
    const BotResult a = play(7, nullptr), b = play(7, nullptr);
    EXPECT_EQ(a.script, b.script);
    EXPECT_EQ(a.turns, b.turns);
    EXPECT_EQ(a.life, b.life);
    EXPECT_EQ(a.script.rfind("1 ", 0), std::string::npos) << "the script runs its first turns as one line";
}

// God mode, for comparison: pressed on the first turn, so no life is lost.
TEST_F(BotTest, GodModeKeepsLife)
{
    writeLevel(columnRoom, roundTheColumn);
    BotOptions options;
    options.god = true;
    options.maxTurns = 4000;
    const BotResult r = playGame(options);
    EXPECT_TRUE(r.won);
    EXPECT_EQ(r.life, 100);
    const ScriptParse script = parseScript(r.script);
    ASSERT_TRUE(script.ok) << script.error;
    EXPECT_EQ(r.script.substr(0, 2), "1 ") << r.script.substr(0, 40);   // g on the first turn alone
    EXPECT_EQ(script.script.line(0).input.presses, std::vector<int32_t>{keyG}) << r.script.substr(0, 40);
}

// Every point of life lost is on the record, where the player stood; the
// seed's line and the summary are skeleton-bot's.
TEST_F(BotTest, PlaySeedRecordsWhereLifeWasLost)
{
    writeLevel(columnRoom, roundTheColumn);
    BotOptions options;
    options.seed = 2;
    options.maxTurns = 4000;
    const SeedRun run = playSeed(options);
    int32_t lost = 0;
    for (const LifeLoss& loss : run.lifeLost) {
        lost += loss.amount;
        EXPECT_GT(loss.amount, 0);
        EXPECT_TRUE(loss.x > 0 && loss.x < 300 && loss.y > 0 && loss.y < 300) << loss.x << " " << loss.y;
    }
    EXPECT_EQ(lost, 100 - run.result.life);
    EXPECT_GT(lost, 0) << "the robot never hit: the test level needs a robot that does";
    const BotResult& r = run.result;
    EXPECT_EQ(seedLine(run), "seed 2: " + std::string(r.won ? "won" : "lost") + " after " +
                                 std::to_string(r.turns) + " turns (" + gameClock(r.turns) + "), life " +
                                 std::to_string(r.life) + ", robots " + std::to_string(r.destroyed) +
                                 "/1, two or more saw it for " + std::to_string(r.worstExposure) + " turns");
}

TEST(BotReport, SummaryCountsALostGameAsNoLifeAndTheTurnsOfTheWonOnes)
{
    const std::vector<SeedOutcome> games = {{true, 80, 100},
                                            {false, -5, 50},
                                            {true, 60, 300},
                                            {true, 90, 200}};
    EXPECT_EQ(summaryLine(games, false),
              "bot: 3/4 won without god mode; median life left 70; median turns 200");
    EXPECT_EQ(summaryLine({{false, 0, 10}}, true),
              "bot: 0/1 won with god mode; median life left 0; median turns 0");
    EXPECT_EQ(gameClock(14399), "3:59");   // turns at 60 a second, the seconds cut
    EXPECT_EQ(gameClock(61 * 60), "1:01");
}

}   // namespace
