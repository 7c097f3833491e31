// Start-up, the key commands and shutdown, as the platform sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/framework.h"
#include "platform/headless/headless.h"
#include "platform/keytable.h"
#include "records/state.h"
#include "shell/game.h"
#include "support/fixture.h"
#include "world/reset.h"

namespace {

using Calls = std::vector<std::string>;

// The tests act as the platform would: they hand over option words, start the game, press keys,
// and then read the headless call log and the game's globals. A start returns -1 when the game is
// running and an exit code when it ended. The order of calls matters, so whole stretches of the
// log are compared, and clearCallLog() goes before an action whose calls are to be looked at
// alone. A test that starts the game in a loop must release the world after each round, as
// TearDown runs only once.
struct OptionCase {
    const char* word;
    int32_t DriverOptions::*field;
};

TEST(Options, EachWordClearsItsFieldInAnyLetterCase)
{
    const OptionCase cases[] = {
        {"-nowindirect", &DriverOptions::directDrivers},
        {"-NODIRECTDRAW", &DriverOptions::directDraw},
        {"-NoVga", &DriverOptions::vga},
        {"-novgax", &DriverOptions::vgaModeX},
        {"-novbe", &DriverOptions::vbe},
        {"-novbeaf", &DriverOptions::vbeAf},
        {"-NOLINEAR", &DriverOptions::linear},
    };
    for (const OptionCase& c : cases) {
        DriverOptions options;
        const char* words[] = {c.word};
        parseOptions(1, words, &options);
        EXPECT_EQ(options.*c.field, 0) << c.word;
        DriverOptions expected;
        expected.*c.field = 0;
        // The whole struct is compared with defaults that differ in the one field, so a word that
        // also touched another field would fail.
        EXPECT_EQ(std::memcmp(&options, &expected, sizeof options), 0) << c.word;
    }
}

TEST(Options, OtherWordsChangeNothing)
{
    DriverOptions options;
    // Near misses: a known word with a character added, one without its dash, an unknown one and
    // an empty one.
    const char* words[] = {"-novga2", "novga", "-fullscreen", ""};
    parseOptions(4, words, &options);
    const DriverOptions defaults;
    EXPECT_EQ(std::memcmp(&options, &defaults, sizeof options), 0);
    EXPECT_EQ(defaults.colourDepths, 15);
    EXPECT_EQ(defaults.openGl, 0);
}

class Startup : public testing::Test {
protected:
    void SetUp() override { fixture::writeSmallWorld(); }
    void TearDown() override { releaseWorld(); }
    fixture::ScratchDir dir;
};

// The log of a start with -novga and both sample files in place. The handlers stand between the
// framework's start and the mode, so events that come with the new mode already find them set.
Calls startupCalls()
{
    return {
        "setDisplayDrivers(1,1,0,1,1,1,1,1,0,0,15)",
        "startFramework()",
        "setDrawHandler()",
        "setUpdateHandler()",
        "setKeyDownHandler()",
        "setMouseDownHandler()",
        "setModeSwitchHandler()",
        "setSuspendHandler()",
        "setActivateHandler()",
        "findDisplayMode(640,480,8)",
        "setDisplayMode(1,0,2,1)",
        "soundStartup()",
        "soundSetOption(3,150)",
        "soundSetOption(4,4)",
        "soundInit()",
        "soundStartBackgroundPlay(100)",
        "soundOpenChannels(5)",
        "soundSetAutoEffectChannels(0,4)",
        "soundLoadRawSample(explosi1.pcm,1,0)",
        "soundLoadRawSample(laugh1.pcm,1,1)",
        "soundPlaySample(2,4,0,22050,64,128)",
    };
}

TEST_F(Startup, CallsInOrderHandlersBeforeTheMode)
{
    // Without sample files sound ends up off, so the test writes its own.
    fixture::writeFile("explosi1.pcm", std::string(100, '\x80'));
    fixture::writeFile("laugh1.pcm", std::string(100, '\x80'));
    ASSERT_EQ(fixture::startGame({"-novga"}), -1);
    const Calls expected = startupCalls();
    const Calls& log = headless::callLog();
    // This must stop the test when the log is too short, or the range below would run past its
    // end. Only the beginning is compared, as more calls may follow.
    ASSERT_GE(log.size(), expected.size());
    EXPECT_EQ(Calls(log.begin(), log.begin() + static_cast<long>(expected.size())), expected);
    EXPECT_EQ(gameState.soundOn, 1);
}

TEST_F(Startup, WithoutThe640x480ModeEndsSilentlyWithCodeZero)
{
    headless::Config config;
    config.noDisplayMode = true;
    EXPECT_EQ(fixture::startGame({}, config), 0);
    const Calls& log = headless::callLog();
    // The search for the mode is the last call, so no mode is set and no sound started.
    EXPECT_EQ(log.back(), "findDisplayMode(640,480,8)");
    EXPECT_EQ(headless::shownFrames(), 0);
}

TEST_F(Startup, FrameworkAndModeFailuresAbortWithTheKitsMessage)
{
    headless::Config noStart;
    noStart.failStart = true;
    // The start ends the process, so it runs in a child process, where the exit code and the whole
    // error output are checked.
    EXPECT_EXIT(fixture::startGame({}, noStart), testing::ExitedWithCode(1), "^No display available\n$");
    headless::Config noMode;
    noMode.failSetMode = true;
    EXPECT_EXIT(fixture::startGame({}, noMode), testing::ExitedWithCode(1),
                "^Could not set the display mode\n$");
}

// The handles are taken from the sound state and not written out, as their values come from the
// start before. Effects are stopped first, then the laugh, then background play, and the loop ends
// last.
Calls shutdownCalls(const SoundState& s)
{
    Calls calls;
    for (const SoundHandle play : s.effectPlays)
        calls.push_back("soundStopSample(" + std::to_string(play) + ")");
    calls.push_back("soundStopSample(" + std::to_string(s.laughPlay) + ")");
    calls.push_back("soundStopBackgroundPlay()");
    calls.push_back("soundClose()");
    calls.push_back("endLoop()");
    return calls;
}

TEST_F(Startup, EscMakesAllNineteenSoundCallsThenEndsTheLoop)
{
    for (const char* failing : {"", "soundInit"}) {
        headless::Config config;
        config.failSoundCall = failing;
        ASSERT_EQ(fixture::startGame({}, config), -1);
        // Sound is off in both rounds, yet Esc still has to make every stopping call.
        EXPECT_EQ(gameState.soundOn, 0);   // no sample files here, or soundInit failed
        headless::clearCallLog();
        fixture::turn({keyEsc});
        const Calls& log = headless::callLog();
        // The list is built after the turn, so the handles must still hold the values they were
        // stopped with.
        const Calls expected = shutdownCalls(sounds);
        ASSERT_GE(log.size(), expected.size()) << failing;
        EXPECT_EQ(Calls(log.begin(), log.begin() + static_cast<long>(expected.size())), expected) << failing;
        releaseWorld();
    }
}

TEST_F(Startup, SoundStopsAtTheFirstFailingStep)
{
    headless::Config config;
    config.failSoundCall = "soundOpenChannels";
    ASSERT_EQ(fixture::startGame({}, config), -1);
    const Calls& log = headless::callLog();
    // The failing call itself is logged; what must be missing is the step after it.
    EXPECT_NE(std::find(log.begin(), log.end(), "soundOpenChannels(5)"), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), "soundSetAutoEffectChannels(0,4)"), log.end());
    EXPECT_EQ(gameState.soundOn, 0);
}

// What each key does while the game runs and while it is over, and what
// the platform is told to show of it.
struct KeyCase {
    int32_t code;
    bool over;
    int32_t collision, god, detail;
    // Whether the game began anew, which the test reads from the player's life.
    bool restarted;
    const char* announced;   // the setting's line on the overlay, or none
};

TEST_F(Startup, KeyCommandsInBothGameStates)
{
    const KeyCase cases[] = {
        {keyC, false, 0, 0, 2, false, "Wall collision off"},
        {keyG, false, 1, 1, 2, false, "God mode on"},
        {keyT, false, 1, 0, 4, false, "Detail 4"},
        {'C', false, 1, 0, 2, false, nullptr},
        {'x', false, 1, 0, 2, false, nullptr},
        {keyEnter, false, 1, 0, 2, false, nullptr},
        {keyC, true, 1, 0, 2, false, nullptr},
        {keyG, true, 1, 0, 2, false, nullptr},
        {keyT, true, 1, 0, 2, false, nullptr},
        {keyEnter, true, 1, 0, 2, true, nullptr},
    };
    for (const KeyCase& c : cases) {
        ASSERT_EQ(fixture::startGame(), -1);
        // A fixed level makes the table readable: 2 means untouched and 4 means one step on.
        gameState.detailLevel = 2;
        if (c.over)
            player.life = 0;
        headless::clearCallLog();
        onKeyDown(InputEvent{static_cast<uint32_t>(c.code)});
        EXPECT_EQ(gameState.wallCollision, c.collision) << c.code << " over " << c.over;
        EXPECT_EQ(gameState.godMode, c.god) << c.code << " over " << c.over;
        EXPECT_EQ(gameState.detailLevel, c.detail) << c.code << " over " << c.over;
        // Life is 100 in a game that was never over and again after a restart; otherwise it stays
        // at the 0 set above.
        EXPECT_EQ(player.life == 100, !c.over || c.restarted) << c.code << " over " << c.over;
        const Calls& log = headless::callLog();
        const auto said = std::count_if(log.begin(), log.end(), [](const std::string& call) {
            return call.rfind("announceSetting(", 0) == 0;
        });
        // A key that announces nothing may still log other calls, as a restart can, so only
        // announcements are ruled out. For the others the announcement must be the sole call.
        if (c.announced == nullptr)
            EXPECT_EQ(said, 0) << c.code << " over " << c.over;
        else
            EXPECT_EQ(log, Calls{std::string("announceSetting(") + c.announced + ")"}) << c.code;
        releaseWorld();
    }
}

TEST_F(Startup, DetailCyclesTwoFourOneAndSurvivesARestart)
{
    ASSERT_EQ(fixture::startGame(), -1);
    std::vector<int32_t> seen;
    for (int i = 0; i < 4; ++i) {
        onKeyDown(InputEvent{keyT});
        seen.push_back(gameState.detailLevel);
    }
    // Four presses leave the level at 4, which differs from the 2 the cycle began at, so the check
    // after the restart can tell a kept level from a reset one.
    EXPECT_EQ(seen, (std::vector<int32_t>{4, 1, 2, 4}));
    // Collision is switched off to show the contrast: the restart puts it back to 1 but leaves the
    // detail level alone.
    gameState.wallCollision = 0;
    // Enter restarts only a game that is over.
    player.life = -1;
    onKeyDown(InputEvent{keyEnter});
    EXPECT_EQ(gameState.detailLevel, 4);
    EXPECT_EQ(gameState.wallCollision, 1);
    EXPECT_EQ(player.life, 100);
}

TEST_F(Startup, ModeSwitchRestartsTheGame)
{
    ASSERT_EQ(fixture::startGame(), -1);
    // The player is hurt but alive: unlike Enter, the mode switch restarts a game in progress too.
    player.life = 40;
    TurnInput input;
    input.modeSwitch = true;
    headless::runTurn(input);
    EXPECT_TRUE(headless::windowed());
    EXPECT_EQ(player.life, 100);
}

}   // namespace
