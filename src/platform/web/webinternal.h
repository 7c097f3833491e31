// What the parts of the web platform share: the framework's queue of input
// for the next turn, the display and the key tables.
#pragma once
#include <cstdint>

struct DrawTarget;
struct Overlay;

namespace webplatform {

constexpr int32_t frameWidth = 640;
constexpr int32_t frameHeight = 480;

// Input arrives from the browser's events between turns; the framework
// hands it to the game's handlers at the start of the next turn.
void queueKeyDown(uint32_t message);
void queueMouseDown(uint32_t button);
void setHeld(int32_t scanCode, bool held);
void releaseAllKeys();
void queueModeSwitch(bool fullScreen);
void focusChanged(bool active);
// Alt+Enter and the page's button: ask the browser for the other mode.
void requestModeSwitch();
bool scripted();
// P, Pause, the page's buttons and a hidden tab pause; a pause holds every
// turn, the clock and the sound until it ends.
void setPaused(bool paused);
bool paused();
// The game stops where it is: its loop, its event listeners, its sound;
// full screen is left. What every end does before the page hears the code.
void stopGame();

// Display: the 8-bit frame through the palette into the page's canvas.
void presentFrame(const DrawTarget& frame);
void leaveFullScreen();
// The platform's overlay (pause, notes, the playback marker); its panel goes
// to the page when it changed, at every present.
Overlay& overlay();
void presentOverlay();

// Sound: everything stopped and the audio closed, when the page stops a game;
// held where it is during a pause.
void shutDownAudio();
void pauseAudio(bool paused);
// The sounds the turns just run asked for, started.
void startWaitingSounds();

// Keyboard: the browser's events to the framework (registered at start).
void listenToKeys();
void stopListening();

}   // namespace webplatform
