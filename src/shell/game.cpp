// The program's life: options, start-up, the key commands and shutdown.
#include "shell/game.h"

#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "platform/exit.h"
#include "platform/frame.h"
#include "platform/framework.h"
#include "platform/keytable.h"
#include "platform/overlay.h"
#include "platform/sound.h"
#include "records/screen.h"
#include "records/state.h"
#include "shell/framedriver.h"
#include "sim/motion.h"
#include "world/reset.h"

namespace {

// Each option forbids one group of display drivers.
struct DriverOption {
    const char* word;
    // The member that the option sets to 0. Naming it in the table lets parseOptions treat all
    // options alike, so a new one needs just a row.
    int32_t DriverOptions::*field;
};
constexpr DriverOption driverOptions[] = {
    {"-nowindirect", &DriverOptions::directDrivers},
    {"-nodirectdraw", &DriverOptions::directDraw},
    {"-novga", &DriverOptions::vga},
    {"-novgax", &DriverOptions::vgaModeX},
    {"-novbe", &DriverOptions::vbe},
    {"-novbeaf", &DriverOptions::vbeAf},
    {"-nolinear", &DriverOptions::linear},
};

DriverOptions options;

bool gameOver()
{
    // The condition under which drawFrame shows the end banner, so Enter restarts the game while
    // that banner is up.
    return player.life <= 0 || gameState.robotsLeft <= 0;
}

int32_t toggled(int32_t flag)
{
    // Any value other than 0 counts as on and becomes 0.
    return flag == 0 ? 1 : 0;
}

// Detail cycles 2, 4, 1, 2: any value but 1 and 2 counts as 4.
int32_t nextDetailLevel(int32_t detail)
{
    if (detail == 2)
        return 4;
    if (detail == 1)
        return 2;
    return 1;
}

void quit()
{
    // Sound is shut down here, before the loop is told to end; the world is released later, in
    // runGame, once runLoop has returned.
    shutDownSound();
    endLoop();
}

void onMouseDown(const InputEvent&) {}
void onActivate(int32_t) {}
int32_t onSuspend(int32_t)
{
    return 1;
}
void onModeSwitch(int32_t, int32_t)
{
    // A mode switch starts the game over, by the same call as Enter after its end.
    resetWorld();
}

void registerHandlers()
{
    setDrawHandler(drawFrame);
    setUpdateHandler(handleHeldKeys);
    setKeyDownHandler(onKeyDown);
    setMouseDownHandler(onMouseDown);
    setModeSwitchHandler(onModeSwitch);
    setSuspendHandler(onSuspend);
    setActivateHandler(onActivate);
}

}   // namespace

void parseOptions(int32_t wordCount, const char* const* words, DriverOptions* target)
{
    // Words that match no option are passed over, and case does not matter. Fields are cleared and
    // not set, so the caller must fill in the defaults first; options add up and may be repeated.
    for (int32_t i = 0; i < wordCount; ++i)
        for (const DriverOption& option : driverOptions)
            if (strcasecmp(words[i], option.word) == 0)
                target->*option.field = 0;
}

void startSound()
{
    soundStartup();
    sounds = SoundState{};
    soundSetOption(soundOptionBufferMs, 150);
    soundSetOption(soundOptionBlocks, 4);
    // Stays 0 unless every step below succeeds. A failed step just returns and startUp goes on, so
    // the game also runs without sound.
    gameState.soundOn = 0;
    // The calls run from left to right and stop at the first that gives 0, so no step is tried
    // after one that failed.
    if (soundInit() == 0 || soundStartBackgroundPlay(100) == 0 || soundOpenChannels(5) == 0 ||
        soundSetAutoEffectChannels(0, 4) == 0)
        return;
    sounds.explosionSample = soundLoadRawSample("explosi1.pcm", soundRawUnsigned8Mono, 0);
    if (sounds.explosionSample == 0)
        return;
    sounds.laughSample = soundLoadRawSample("laugh1.pcm", soundRawUnsigned8Mono, 1);
    if (sounds.laughSample == 0)
        return;
    sounds.laughPlay = soundPlaySample(sounds.laughSample, 4, 0, 22050, 64, surroundPanning);
    if (sounds.laughPlay == 0)
        return;
    gameState.soundOn = 1;
}

void shutDownSound()
{
    // The samples are stopped before the background play, and the library is closed last. This
    // runs whatever soundOn says.
    for (const SoundHandle play : sounds.effectPlays)
        soundStopSample(play);
    soundStopSample(sounds.laughPlay);
    soundStopBackgroundPlay();
    soundClose();
}

void onKeyDown(const InputEvent& event)
{
    // The key code is the low byte of the message; the bits above it are dropped, so 0x11b would
    // give 0x1b.
    const int32_t code = static_cast<int32_t>(event.message & 0xff);
    // Tested before gameOver, so that Esc also quits from the end banner.
    if (code == keyEsc) {
        quit();
        return;
    }
    // After the end, keys other than Esc and Enter do nothing, so the settings below change in a
    // running game alone.
    if (gameOver()) {
        if (code == keyEnter)
            resetWorld();
        return;
    }
    if (code == keyC) {
        // Changed first, so that the message names the new state.
        gameState.wallCollision = toggled(gameState.wallCollision);
        announceSetting(gameState.wallCollision != 0 ? "Wall collision on" : "Wall collision off");
    } else if (code == keyG) {
        gameState.godMode = toggled(gameState.godMode);
        announceSetting(gameState.godMode != 0 ? "God mode on" : "God mode off");
    } else if (code == keyT) {
        gameState.detailLevel = nextDetailLevel(gameState.detailLevel);
        char text[32];
        std::snprintf(text, sizeof text, "Detail %d", gameState.detailLevel);
        announceSetting(text);
    }
}

// Gives -1 when the loop may start; 0 or more is an exit code that runGame returns at once.
int32_t startUp(int32_t argc, const char* const* argv)
{
    // The numbers of the steps stay in one column.
    // clang-format off
    options = DriverOptions{};
    // argv + 1 leaves out the program's own name. With no further words the count is 0 and the
    // defaults stand.
    parseOptions(argc - 1, argv + 1, &options);                       // 1
    setDisplayDrivers(options);                                       // 2
    gameState.drawTargetRef = startFramework("skeleton");             // 3
    if (gameState.drawTargetRef == nullptr)
        abortWithMessage(errorText(takeLastError()));
    registerHandlers();                                               // 4
    DisplayMode mode;
    // Finding no such 8-bit mode ends the program with exitNormal and no message from here, while
    // a failure in step 3 or 6 aborts with the error's text.
    if (findDisplayMode(&mode, screenWidth, screenHeight, 8) == 0)    // 5
        return exitNormal;
    if (setDisplayMode(mode, 0, 2, 1) == 0)                           // 6
        abortWithMessage(errorText(takeLastError()));
    startSound();                                                     // 7
    resetWorld();                                                     // 8
    // clang-format on
    return -1;
}

void startAfresh()
{
    // The detail level goes back to the value a new GameState has; the rest is left to resetWorld.
    gameState.detailLevel = GameState{}.detailLevel;
    resetWorld();
}

int32_t runGame(int32_t argc, const char* const* argv)
{
    // An early end skips both the loop and releaseWorld, as resetWorld is the last step of startUp
    // and has not run by then.
    const int32_t early = startUp(argc, argv);
    if (early >= 0)
        return early;
    const int32_t result = runLoop();   // 9
    // After the loop, because the handlers it calls work on the world.
    releaseWorld();
    return result;
}
