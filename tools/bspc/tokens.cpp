// The words of a line of a plan or ring source, and the numbers in them.
#include "tokens.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// No number is longer; a longer word is not one.
constexpr size_t longestNumber = 64;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A whole word read by scan (a strtoll or strtod that sets its end),
// nothing before or after it; scan gives nothing for a value out of range.
template <typename T, typename Scan>
bool parseWhole(std::string_view token, T* value, Scan scan)
{
    // A NUL would end the C string early: "5\0junk" would read as 5.
    if (token.empty() || token.size() > longestNumber || token.find('\0') != std::string_view::npos)
        return false;
    const std::string text(token);
    char* end = nullptr;
    const std::optional<T> v = scan(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !v)
        return false;
    *value = *v;
    return true;
}

}   // namespace

bool LineReader::next(std::string_view* line)
{
    // The mark some editors put before UTF-8 text is no part of the first line.
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (number == 0 && rest.substr(0, byteOrderMark.size()) == byteOrderMark)
        rest.remove_prefix(byteOrderMark.size());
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

bool SourceReader::next(SourceLine* line)
{
    std::string_view text;
    while (lines.next(&text)) {
        line->number = lines.number;
        line->words = wordsOfLine(text);
        if (!line->words.next(&line->first))
            continue;
        const char c = line->first[0];
        line->keyword = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!line->keyword)
            line->words = wordsOfLine(text);   // the first word is a point's too
        return true;
    }
    return false;
}

bool parseInteger(std::string_view token, int64_t* value)
{
    return parseWhole(token, value, [](const char* text, char** end) {
        errno = 0;
        const long long v = std::strtoll(text, end, 10);
        return errno == ERANGE ? std::optional<int64_t>{} : std::optional<int64_t>{v};
    });
}

bool parseReal(std::string_view token, double* value)
{
    return parseWhole(token, value, [](const char* text, char** end) {
        const double v = std::strtod(text, end);
        return std::isfinite(v) ? std::optional<double>{v} : std::optional<double>{};
    });
}

std::string fixedDecimals(double value, int32_t decimals)
{
    std::string text(static_cast<size_t>(std::snprintf(nullptr, 0, "%.*f", decimals, value)), '\0');
    std::snprintf(text.data(), text.size() + 1, "%.*f", decimals, value);
    return text;
}

std::string quotedWord(std::string_view word)
{
    constexpr size_t longest = 40;
    std::string text = "\"";
    for (const char c : word.substr(0, longest))
        text += (c >= 32 && c < 127) ? c : '?';
    return text + (word.size() > longest ? "...\"" : "\"");
}
