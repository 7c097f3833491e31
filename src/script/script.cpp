// Replay scripts: comments, blank lines, turn counts, held keys and presses.
#include "script/script.h"

#include <cstring>

#include "platform/keytable.h"

namespace {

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

// "up down ..." or "+enter +esc ...": the words of one kind, in table order.
std::string tokensOfKind(KeyKind kind)
{
    std::string words;
    for (const GameKey& key : gameKeys)
        if (key.kind == kind)
            words += (words.empty() ? "" : " ") + std::string(key.token);
    return words;
}

void appendTokens(const std::vector<int32_t>& codes, KeyKind kind, std::string* text)
{
    for (const int32_t code : codes)
        if (const GameKey* key = findGameKey(code, kind))
            *text += " " + std::string(key->token);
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
            line->input.modeSwitch = true;
            continue;
        }
        const GameKey* key = findGameKey(words[i]);
        if (key == nullptr)
            return "unknown token " + quoted(words[i]) + " (held keys: " + tokensOfKind(KeyKind::held) +
                   "; presses: " + tokensOfKind(KeyKind::press) + " " + std::string(modeSwitchToken) + ")";
        if (key->kind == KeyKind::press)
            line->input.presses.push_back(key->code);
        else
            line->input.held.push_back(key->code);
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
    appendTokens(line.input.held, KeyKind::held, &text);
    if (line.input.modeSwitch)
        text += " " + std::string(modeSwitchToken);
    appendTokens(line.input.presses, KeyKind::press, &text);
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

bool scriptTurnInput(const Script& script, int64_t turn, ScriptCursor* cursor, TurnInput* input)
{
    const ScriptLine* line = lineForTurn(script, turn, &cursor->line, &cursor->firstTurn);
    if (line == nullptr)
        return false;
    input->held = line->input.held;
    const bool first = turn == cursor->firstTurn;
    input->presses = first ? line->input.presses : std::vector<int32_t>{};
    input->modeSwitch = first && line->input.modeSwitch;
    return true;
}
