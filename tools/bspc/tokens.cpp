// The words of a line of a plan or ring source, and the numbers in them.
#include "tokens.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

// No number is longer; a longer word is not one.
constexpr size_t longestNumber = 64;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}   // namespace

bool LineReader::next(std::string_view* line)
{
    if (rest.empty())
        return false;
    const size_t end = rest.find('\n');
    *line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    ++number;
    return true;
}

WordReader wordsOfLine(std::string_view line)
{
    return WordReader{line.substr(0, line.find('#'))};
}

bool WordReader::next(std::string_view* word)
{
    size_t start = 0;
    while (start < rest.size() && isBlank(rest[start]))
        ++start;
    size_t end = start;
    while (end < rest.size() && !isBlank(rest[end]))
        ++end;
    *word = rest.substr(start, end - start);
    rest.remove_prefix(end);
    return !word->empty();
}

bool parseInteger(std::string_view token, int64_t* value)
{
    if (token.empty() || token.size() > longestNumber)
        return false;
    const std::string text(token);
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || errno == ERANGE)
        return false;
    *value = v;
    return true;
}

bool parseReal(std::string_view token, double* value)
{
    if (token.empty() || token.size() > longestNumber)
        return false;
    const std::string text(token);
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

std::string quotedWord(std::string_view word)
{
    constexpr size_t longest = 40;
    std::string text = "\"";
    for (const char c : word.substr(0, longest))
        text += (c >= 32 && c < 127) ? c : '?';
    return text + (word.size() > longest ? "...\"" : "\"");
}
