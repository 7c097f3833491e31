// Strict reading of numbers from the text of our data files.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// Why a number could not be read.
enum class ScanResult { ok, missing, malformed, outOfRange, notFinite };

// Reads a decimal integer with an optional sign at *text, skipping leading
// blanks; the number must end at white space or the end of the text and fit
// in 32 bits. Advances *text past it.
ScanResult scanInt32(const char** text, int32_t* value);
// The same for a real number, which must be finite.
ScanResult scanReal(const char** text, double* value);

// Reads whitespace-separated integers from a stream, counting lines.
struct IntReader {
    std::FILE* file = nullptr;
    int32_t line = 1;
};

// The next integer; ScanResult::missing at the end of the file.
ScanResult readInt32(IntReader* reader, int32_t* value);

// "name:line: text\n"
std::string fileLineMessage(const char* fileName, int32_t line, const std::string& text);
