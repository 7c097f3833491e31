// The program's life: options, start-up, key commands, shutdown.
#pragma once
#include <cstdint>

struct DriverOptions;
struct InputEvent;

// The option words and the driver field each one clears.
void parseOptions(int32_t wordCount, const char* const* words, DriverOptions* options);

// The program entry: start-up, the loop, and its result as the exit code.
int32_t runGame(int32_t argc, const char* const* argv);

// Start-up up to the loop: options, framework, handlers, display mode,
// sound and the first world. Returns the exit code when the program is to
// end without running the loop, else -1.
int32_t startUp(int32_t argc, const char* const* argv);

// The game as the program starts it, for a viewer who goes back to the
// start of a recording: the start detail level and a new world.
void startAfresh();

// Key commands: Enter, Esc, c, g, t.
void onKeyDown(const InputEvent& event);

// Sound start-up in its order of calls; soundOn tells whether it worked.
void startSound();
// Stops every play, the background play and the library.
void shutDownSound();
