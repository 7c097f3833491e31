// Strict reading of numbers from the text of our data files.
#include "world/textscan.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool endsNumber(char c)
{
    return c == '\0' || isBlank(c);
}

const char* skipBlanks(const char* text)
{
    while (isBlank(*text))
        ++text;
    return text;
}

// A token of digits with an optional sign, as the C library reads "%d".
bool isIntegerStart(const char* text)
{
    if (*text == '+' || *text == '-')
        ++text;
    return std::isdigit(static_cast<unsigned char>(*text)) != 0;
}

}   // namespace

ScanResult scanInt32(const char** text, int32_t* value)
{
    const char* start = skipBlanks(*text);
    if (*start == '\0')
        return ScanResult::missing;
    if (!isIntegerStart(start))
        return ScanResult::malformed;
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(start, &end, 10);
    if (!endsNumber(*end))
        return ScanResult::malformed;
    if (errno == ERANGE || parsed < std::numeric_limits<int32_t>::min() ||
        parsed > std::numeric_limits<int32_t>::max())
        return ScanResult::outOfRange;
    *value = static_cast<int32_t>(parsed);
    *text = end;
    return ScanResult::ok;
}

ScanResult scanReal(const char** text, double* value)
{
    const char* start = skipBlanks(*text);
    if (*start == '\0')
        return ScanResult::missing;
    char* end = nullptr;
    const double parsed = std::strtod(start, &end);
    if (end == start || !endsNumber(*end))
        return ScanResult::malformed;
    if (!std::isfinite(parsed))
        return ScanResult::notFinite;
    *value = parsed;
    *text = end;
    return ScanResult::ok;
}

ScanResult readInt32(IntReader* reader, int32_t* value)
{
    // Line breaks count once the next number starts, so that the end of a
    // file is reported on its last line.
    int32_t lineBreaks = 0;
    int c = std::fgetc(reader->file);
    while (c != EOF && isBlank(static_cast<char>(c))) {
        if (c == '\n')
            ++lineBreaks;
        c = std::fgetc(reader->file);
    }
    if (c == EOF)
        return ScanResult::missing;
    reader->line += lineBreaks;
    // A number is short; anything longer than this is not one of ours.
    char token[32];
    size_t length = 0;
    while (c != EOF && !isBlank(static_cast<char>(c))) {
        if (length + 1 >= sizeof token)
            return ScanResult::malformed;
        if (c == '\0')
            return ScanResult::malformed;
        token[length++] = static_cast<char>(c);
        c = std::fgetc(reader->file);
    }
    token[length] = '\0';
    if (c != EOF)
        std::ungetc(c, reader->file);
    const char* text = token;
    return scanInt32(&text, value);
}

std::string fileLineMessage(const char* fileName, int32_t line, const std::string& text)
{
    return std::string(fileName) + ":" + std::to_string(line) + ": " + text + "\n";
}
