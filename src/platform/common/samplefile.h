// The sample files both sound layers take: regular files of 1 byte up to
// largestSampleBytes. 32 MiB of 8-bit samples at 22050 Hz is over 25
// minutes of sound, while the shipped samples are a few seconds; converted
// for a 16-bit stereo device at 44.1 kHz it takes 8 times that in memory.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

constexpr int64_t largestSampleBytes = int64_t{32} << 20;

// Opens the sample for reading and tells its size. A file that is missing
// gives null silently; one that is there but cannot be taken (not a regular
// file, empty, too large) gives null with one line on the error stream
// naming it, when `report` is set.
std::FILE* openSampleFile(const char* name, int64_t* size, bool report);

// The whole sample file, read in one piece of its own size; false, with
// `raw` empty, when it cannot be taken (reported as openSampleFile does).
bool readSampleFile(const char* name, bool report, std::vector<uint8_t>* raw);
