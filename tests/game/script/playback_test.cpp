// Watching a recording with jumps: every turn shown after a jump, ahead or
// back, is the turn a plain replay shows, frame for frame; the viewer's
// keys, speeds and the end a jump may reach.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/keytable.h"
#include "records/state.h"
#include "script/gametrace.h"
#include "script/playback.h"
#include "shell/framedriver.h"
#include "shell/game.h"
#include "world/reset.h"

namespace {

std::string readText(const std::string& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Deaths, a new game, the fight to the winning banner, another new game, a
// switch of the display and toggles: every way a game starts anew.
std::string recording()
{
    return readText(SCENES_DIR "/die.txt") + readText(SCENES_DIR "/fight.txt") +
           "3 +altenter +c\n30 left fire\n1 +t +g\n50 up\n";
}

// The game as its program runs it, on the classic level with a clock that
// stands at 0 (so the frame-rate text, and with it every frame, does not
// depend on how many turns the loop ran), each turn's trace line kept
// under the script turn it showed.
class Watching : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(chdir(CLASSIC_LEVEL_DIR), 0);
        const ScriptParse parsed = parseScript(recording());
        ASSERT_TRUE(parsed.ok) << parsed.error;
        script = parsed.script;
    }
    void TearDown() override { releaseWorld(); }

    std::map<int64_t, std::string> run(TurnFeeder feeder, const std::function<int64_t()>& shownTurn)
    {
        frameCount = 0;
        fpsShown = 0;
        gameState.detailLevel = 2;
        headless::reset();
        headless::setMsPerTurn(0);
        std::map<int64_t, std::string> lines;
        setTurnFeeder(std::move(feeder));
        setTurnObserver([&](int32_t) {
            const int64_t turn = shownTurn();
            lines[turn] = formatTraceLine(currentTraceRecord(static_cast<int32_t>(turn), headless::frame()));
        });
        const char* const argv[] = {"skeleton", nullptr};
        EXPECT_EQ(runGame(1, argv), 0);
        return lines;
    }

    Script script;
};

TEST_F(Watching, EveryTurnShownAfterAJumpIsTheReplayedTurn)
{
    ScriptCursor cursor;
    const std::map<int64_t, std::string> replayed =
        run([&](int32_t turn, TurnInput& input) { return scriptTurnInput(script, turn, &cursor, &input); },
            [] { return static_cast<int64_t>(currentTurn()); });
    ASSERT_EQ(static_cast<int64_t>(replayed.size()), script.totalTurns);

    // At these loop turns, a jump to that script turn: ahead, back (from the
    // start again), across the deaths, the new games and the switch, and
    // to the end. Five turns shown after each.
    const int64_t total = script.totalTurns;
    const std::map<int32_t, int64_t> jumps = {
        {6, 400}, {11, 120}, {16, 2000}, {21, 1990}, {26, 3900}, {31, 1}, {36, total - 60}, {41, total},
    };
    Playback playback;
    startPlayback(playback, script);
    std::vector<int64_t> shownTurns;
    const std::map<int64_t, std::string> watched = run(
        [&](int32_t turn, TurnInput& input) {
            if (const auto jump = jumps.find(turn); jump != jumps.end())
                askPlaybackJump(playback, jump->second);
            const bool more = nextPlaybackTurn(playback, &input);
            if (more)
                shownTurns.push_back(playback.turn);
            return more && turn <= 41;
        },
        [&] { return playback.turn; });
    EXPECT_EQ(shownTurns,
              (std::vector<int64_t>{1,          2,          3,          4,          5,          400,  401,
                                    402,        403,        404,        120,        121,        122,  123,
                                    124,        2000,       2001,       2002,       2003,       2004, 1990,
                                    1991,       1992,       1993,       1994,       3900,       3901, 3902,
                                    3903,       3904,       1,          2,          3,          4,    5,
                                    total - 60, total - 59, total - 58, total - 57, total - 56, total}));
    for (const auto& [turn, line] : watched)
        EXPECT_EQ(line, replayed.at(turn)) << "turn " << turn;
}

TEST(ViewerKeys, ArrowsHomeEndAndDigitsCommandTheDigitsAndOthersNothing)
{
    const auto press = [](int32_t character, int32_t scanCode) { return character | scanCode << 8; };
    const struct {
        int32_t message;
        ViewerAction action;
        int32_t tenth;
    } cases[] = {
        {press(0, 72), ViewerAction::faster, 0},    {press(0, 80), ViewerAction::slower, 0},
        {press(0, 75), ViewerAction::back, 0},      {press(0, 77), ViewerAction::ahead, 0},
        {press(0, 71), ViewerAction::toStart, 0},   {press(0, 79), ViewerAction::toEnd, 0},
        {press('0', 11), ViewerAction::toTenth, 0}, {press('7', 8), ViewerAction::toTenth, 7},
        {press('g', 34), ViewerAction::none, 0},    {press(keyEnter, 28), ViewerAction::none, 0},
        {press(' ', 57), ViewerAction::none, 0},    {press(0, 88), ViewerAction::none, 0},
    };
    for (const auto& c : cases) {
        const ViewerCommand command = viewerCommand(c.message);
        EXPECT_EQ(command.action, c.action) << std::hex << c.message;
        EXPECT_EQ(command.tenth, c.tenth) << std::hex << c.message;
    }
}

TEST(ViewerKeys, SpeedsGoFromAQuarterToEightTimesAndStopThere)
{
    Script script;
    Playback playback;
    startPlayback(playback, script);
    std::vector<std::string> seen;
    for (int32_t i = 0; i < 4; ++i)
        if (applyViewerCommand(playback, {ViewerAction::faster}))
            seen.push_back(playbackSpeeds[playback.speed].text);
    for (int32_t i = 0; i < 7; ++i)
        if (applyViewerCommand(playback, {ViewerAction::slower}))
            seen.push_back(playbackSpeeds[playback.speed].text);
    EXPECT_EQ(seen, (std::vector<std::string>{"2x", "4x", "8x", "4x", "2x", "1x", "1/2x", "1/4x"}));
}

TEST(ViewerKeys, JumpsStayWithinTheRecordingAndStopAtItsEsc)
{
    const ScriptParse parsed = parseScript("10 up\n1 +t\n989 left\n1 +esc\n500 up\n");
    ASSERT_TRUE(parsed.ok);
    Playback playback;
    startPlayback(playback, parsed.script);
    EXPECT_EQ(playback.lastTurn, 1001);
    // From the turn shown, or from the turn a jump asked for will show
    // (asked: 0 when none is).
    const struct {
        ViewerCommand command;
        int64_t from, asked, to;
    } cases[] = {
        {{ViewerAction::toEnd}, 5, 0, 1001},     {{ViewerAction::toStart}, 500, 0, 1},
        {{ViewerAction::ahead}, 300, 0, 900},    {{ViewerAction::ahead}, 700, 0, 1001},
        {{ViewerAction::back}, 300, 0, 1},       {{ViewerAction::back}, 900, 0, 300},
        {{ViewerAction::toTenth, 0}, 500, 0, 1}, {{ViewerAction::toTenth, 5}, 1, 0, 501},
        {{ViewerAction::toTenth, 9}, 1, 0, 901}, {{ViewerAction::ahead}, 100, 200, 800},
        {{ViewerAction::back}, 900, 700, 100},   {{ViewerAction::ahead}, 500, 1, 601},
    };
    for (const auto& c : cases) {
        playback.turn = c.from;
        playback.jumpTo = c.asked;
        applyViewerCommand(playback, c.command);
        EXPECT_EQ(playback.jumpTo, c.to) << c.from << " " << c.asked;
    }
}

}   // namespace
