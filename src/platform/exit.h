// Every exit code of the game and its tools, and the one way the game ends.
#pragma once
#include <cstdint>

// The game.
constexpr int32_t exitNormal = 0;             // Esc, the window closed, or no 640x480x8 mode
constexpr int32_t exitFatal = 1;              // a refused level, texture or font, the kit's errors
                                              // ("Fatal Error!" box), "Out of memory"
constexpr int32_t exitWallPiecePool = 2;      // the wall-piece pool ran out; nothing is printed
constexpr int32_t exitCoverageSpanPool = 3;   // the coverage-span pool ran out; nothing is printed
constexpr int32_t exitRobotFile = 3;          // gegner.dat missing or refused
constexpr int32_t exitDrawLinkPool = 4;       // the draw-link pool ran out; nothing is printed
// The tools, after the BSD sysexits names.
constexpr int32_t exitUsage = 64;        // a bad command line or a malformed script
constexpr int32_t exitNoInput = 66;      // an input file that cannot be read
constexpr int32_t exitCantCreate = 73;   // an output file that cannot be written

// Ends the process with the code. Stops every sound, closes the audio device
// and the display, and flushes the standard streams first; static objects
// are never destroyed, so nothing torn down can still be in use by a thread
// (the mixer's) or by the code that was running when the end came. Safe to
// call from anywhere on the main thread, also from the out-of-memory handler
// and again while it runs.
[[noreturn]] void endProgram(int32_t code);
