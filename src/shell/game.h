// The program's life: options, start-up, key commands, shutdown.
#pragma once
#include <cstdint>

struct DriverOptions;
struct InputEvent;

// The option words and the driver field each one clears.
void parseOptions(int32_t wordCount, const char* const* words, DriverOptions* options);

// The program entry: start-up, the loop, and its result as the exit code.
int32_t runGame(int32_t argc, const char* const* argv);

// Key commands: Enter, Esc, c, g, t.
void onKeyDown(const InputEvent& event);

// Sound start-up in its order of calls; soundOn tells whether it worked.
void startSound();
// Stops every play, the background play and the library.
void shutDownSound();
