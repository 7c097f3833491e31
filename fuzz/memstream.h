// A fuzzer's input as a read-only stream, or as a file in a private temp folder.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// The bytes as a stream opened for reading (an empty input gives an empty stream).
std::FILE* openInputStream(const uint8_t* data, size_t size);

// Writes the bytes to a file of this name in the process's temp folder and
// returns its path.
std::string writeInputFile(const char* name, const uint8_t* data, size_t size);

// The process's temp folder, made on first use and removed at exit.
const std::string& fuzzTempFolder();
