// The fuzz targets as plain functions, so that the test suite can run the
// inputs that once failed through exactly the code the fuzzers run.
#pragma once
#include <cstddef>
#include <cstdint>

// Each returns 0 and ends the process through abort when a check fails.
int fuzzLevel(const uint8_t* data, size_t size);
int fuzzRobots(const uint8_t* data, size_t size);
int fuzzScript(const uint8_t* data, size_t size);
int fuzzFont(const uint8_t* data, size_t size);
int fuzzBitmap(const uint8_t* data, size_t size);
int fuzzPlay(const uint8_t* data, size_t size);
