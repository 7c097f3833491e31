// The words of a line of a plan or ring source, and the numbers in them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The white-space-separated words of a line, up to a '#' comment.
std::vector<std::string> tokensOf(const std::string& line);

// A whole word as a decimal integer in the 64-bit range.
bool parseInteger(const std::string& token, int64_t* value);

// A whole word as a finite real number.
bool parseReal(const std::string& token, double* value);
