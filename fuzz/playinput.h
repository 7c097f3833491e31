// Plays a fuzzer's input: a level and a robot file that the readers accept,
// then a few dozen frames from the start and from fuzzed positions and headings.
#pragma once
#include <cstddef>
#include <cstdint>

// The input is the level text, a line "%%", the robot text, a line "%%",
// then control bytes (detail, flags, frame counts, held keys, placements).
// Returns false when a reader refused the level or the robots. Any frame
// that breaks a pool bound ends the process through abort.
bool playInput(const uint8_t* data, size_t size);
