// Replay scripts: comments, blank lines, turn counts, held keys and presses.
#include "script/script.h"

#include <cstring>

namespace {

struct KeyToken {
    const char* word;
    int32_t code;
    bool press;   // delivered once as a key-down event, else held
};

// Held keys are set-1 scan codes, presses character codes.
constexpr KeyToken keyTokens[] = {
    {"up", 72, false},    {"down", 80, false}, {"left", 75, false}, {"right", 77, false}, {"fire", 57, false},
    {"+enter", 13, true}, {"+esc", 27, true},  {"+c", 99, true},    {"+g", 103, true},    {"+t", 116, true},
};
constexpr std::string_view modeSwitchToken = "+altenter";

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Splits a line (without its comment) into words separated by blanks.
std::vector<std::string_view> splitWords(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        const size_t start = i;
        while (i < line.size() && !isBlank(line[i]))
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

// N: decimal digits only, 1 .. maxScriptTurns.
bool parseTurnCount(std::string_view word, int64_t* turns)
{
    int64_t value = 0;
    for (const char c : word) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
        if (value > maxScriptTurns)
            return false;
    }
    *turns = value;
    return !word.empty() && value >= 1;
}

const KeyToken* findKeyToken(std::string_view word)
{
    for (const KeyToken& token : keyTokens)
        if (word == token.word)
            return &token;
    return nullptr;
}

std::string quoted(std::string_view word)
{
    std::string text = "\"";
    for (const char c : word)
        text += (c >= 32 && c < 127) ? c : '?';
    return text + "\"";
}

// Parses the words of one non-blank line; returns an empty text when fine.
std::string parseLine(const std::vector<std::string_view>& words, ScriptLine* line)
{
    int64_t turns = 0;
    if (!parseTurnCount(words[0], &turns))
        return "expected a turn count N >= 1 at the start of the line, found " + quoted(words[0]);
    line->turns = static_cast<int32_t>(turns);
    for (size_t i = 1; i < words.size(); ++i) {
        if (words[i] == modeSwitchToken) {
            line->modeSwitch = true;
            continue;
        }
        const KeyToken* token = findKeyToken(words[i]);
        if (token == nullptr)
            return "unknown token " + quoted(words[i]) +
                   " (held keys: up down left right fire; presses: +enter +esc +c +g +t +altenter)";
        if (token->press)
            line->presses.push_back(token->code);
        else
            line->held.push_back(token->code);
    }
    return {};
}

// Parses one line of the text (without its line break) into the result.
// Returns false when the line is malformed (the result then says why).
bool parseScriptLine(std::string_view line, int32_t lineNumber, ScriptParse* result)
{
    if (line.size() > maxScriptLineBytes) {
        result->errorLine = lineNumber;
        result->error = "line longer than " + std::to_string(maxScriptLineBytes) + " bytes";
        return false;
    }
    line = line.substr(0, line.find('#'));
    if (line.find('\0') != std::string_view::npos) {
        result->errorLine = lineNumber;
        result->error = "NUL character in the line";
        return false;
    }
    const std::vector<std::string_view> words = splitWords(line);
    if (words.empty())
        return true;
    ScriptLine parsed;
    parsed.lineNumber = lineNumber;
    std::string error = parseLine(words, &parsed);
    if (error.empty() && result->script.totalTurns + parsed.turns > maxScriptTurns)
        error = "the script would run more than 2147483647 turns";
    if (!error.empty()) {
        result->errorLine = lineNumber;
        result->error = std::move(error);
        return false;
    }
    result->script.totalTurns += parsed.turns;
    result->script.lines.push_back(std::move(parsed));
    return true;
}

}   // namespace

ScriptParse parseScript(std::string_view text)
{
    ScriptParse result;
    int32_t lineNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!parseScriptLine(line, ++lineNumber, &result))
            return result;
    }
    result.ok = true;
    return result;
}

ScriptParse readScript(std::FILE* in, bool* readFailed)
{
    // A block at a time, a line kept only up to the bound: the memory used
    // grows with the lines parsed, never with a line or the input's length.
    ScriptParse result;
    *readFailed = false;
    std::string line;
    int32_t lineNumber = 0;
    std::vector<char> block(65536);
    size_t got = 0;
    while ((got = std::fread(block.data(), 1, block.size(), in)) > 0) {
        size_t at = 0;
        while (at < got) {
            const void* newline = std::memchr(block.data() + at, '\n', got - at);
            const size_t end = newline != nullptr
                                   ? static_cast<size_t>(static_cast<const char*>(newline) - block.data())
                                   : got;
            line.append(block.data() + at, end - at);
            if (line.size() > maxScriptLineBytes) {
                parseScriptLine(line, lineNumber + 1, &result);   // refuses it as too long
                return result;
            }
            at = end + 1;
            if (newline == nullptr)
                break;
            if (!parseScriptLine(line, ++lineNumber, &result))
                return result;
            line.clear();
        }
    }
    if (std::ferror(in) != 0) {
        *readFailed = true;
        return result;
    }
    if (!line.empty() && !parseScriptLine(line, ++lineNumber, &result))
        return result;
    result.ok = true;
    return result;
}

std::string formatScriptLine(const ScriptLine& line)
{
    std::string text = std::to_string(line.turns);
    for (const int32_t code : line.held)
        for (const KeyToken& token : keyTokens)
            if (!token.press && token.code == code)
                text += std::string(" ") + token.word;
    if (line.modeSwitch)
        text += " " + std::string(modeSwitchToken);
    for (const int32_t code : line.presses)
        for (const KeyToken& token : keyTokens)
            if (token.press && token.code == code)
                text += std::string(" ") + token.word;
    return text + "\n";
}

const ScriptLine* lineForTurn(const Script& script, int64_t turn, size_t* cursor, int64_t* firstTurn)
{
    while (*cursor < script.lines.size() && turn >= *firstTurn + script.lines[*cursor].turns) {
        *firstTurn += script.lines[*cursor].turns;
        ++*cursor;
    }
    return *cursor < script.lines.size() ? &script.lines[*cursor] : nullptr;
}
