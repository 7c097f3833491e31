// Replay scripts: comments, blank lines, turn counts, held keys and presses.
#include "script/script.h"

#include <algorithm>
#include <cstring>

#include "platform/keytable.h"

namespace {

// '\n' is not in the set because both readers cut the text at '\n' before a line gets here. '\r'
// is, so a line ending in "\r\n" parses like one ending in '\n'.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Splits a line (without its comment) into words separated by blanks.
std::vector<std::string_view> splitWords(std::string_view line)
{
    // The words are views into the caller's text, not copies, so they last as long as that text
    // does.
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        const size_t start = i;
        while (i < line.size() && !isBlank(line[i]))
            ++i;
        // Blanks at the end of the line leave start equal to i. Without this test an empty word
        // would be added, and a line of blanks would no longer count as empty in parseScriptLine.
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
        // The bound is tested after every digit, so the value stays far inside 64 bits however
        // long the word is. For 2147483648, nine digits give 214748364 and the tenth passes
        // 2147483647, so it is refused. Leading zeros do no harm: 007 is 7.
        value = value * 10 + (c - '0');
        if (value > maxScriptTurns)
            return false;
    }
    *turns = value;
    // "0" gets this far and is refused here, as is an empty word; *turns has been written by then,
    // so it counts only when the result is true.
    return !word.empty() && value >= 1;
}

// "up down ..." or "+enter +esc ...": the words of one kind, in table order.
std::string tokensOfKind(KeyKind kind)
{
    std::string words;
    for (const GameKey& key : gameKeys)
        if (key.kind == kind) {
            if (!words.empty())
                words += ' ';
            words += key.token;
        }
    return words;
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
    // words[0] exists because parseScriptLine returns before this call when the line has no words.
    if (!parseTurnCount(words[0], &turns))
        return "expected a turn count N >= 1 at the start of the line, found " + quoted(words[0]);
    line->turns = static_cast<int32_t>(turns);
    for (size_t i = 1; i < words.size(); ++i) {
        // Looked for before the key table, as it sets a flag instead of adding a code; written
        // twice on a line, it still means one switch.
        if (words[i] == modeSwitchToken) {
            line->input.modeSwitch = true;
            continue;
        }
        const GameKey* key = findGameKey(words[i]);
        if (key == nullptr)
            return "unknown token " + quoted(words[i]) + " (held keys: " + tokensOfKind(KeyKind::held) +
                   "; presses: " + tokensOfKind(KeyKind::press) + " " + std::string(modeSwitchToken) + ")";
        // Held keys and presses may be mixed on the line. They are sorted apart here, each list
        // keeping the order written.
        if (key->kind == KeyKind::press)
            line->input.presses.push_back(key->code);
        else
            line->input.held.push_back(key->code);
    }
    return {};
}

// A comment on a line of its own before any turn joins the leading ones.
// One longer than the bound is kept empty rather than cut: cut, its first
// words could read as a header line that the whole line is not.
void keepLeadingComment(std::string_view text, size_t hash, ScriptParse* result)
{
    // A blank line without '#' must stop here: npos + 1 wraps to 0, and the whole line would be
    // taken as a comment. The script is no longer empty once a line of turns has been stored,
    // which ends the leading comments.
    if (hash == std::string_view::npos || !result->script.empty() ||
        result->leadingComments.size() >= maxHeaderComments)
        return;
    std::string_view comment = text.substr(hash + 1);
    if (!comment.empty() && comment.back() == '\r')
        comment.remove_suffix(1);
    // A comment that is emptied still takes one of the maxHeaderComments places.
    result->leadingComments.emplace_back(comment.size() <= maxHeaderCommentBytes ? comment : "");
}

// Parses one line of the text (without its line break) into the result.
// Returns false when the line is malformed (the result then says why).
bool parseScriptLine(std::string_view text, int32_t lineNumber, ScriptParse* result)
{
    // Tested first and on the whole line, its comment included. readScript relies on this refusal
    // when it stops collecting an overlong line.
    if (text.size() > maxScriptLineBytes) {
        result->errorLine = lineNumber;
        result->error = "line longer than " + std::to_string(maxScriptLineBytes) + " bytes";
        return false;
    }
    // The mark some editors put before UTF-8 text is no part of the first line.
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    // The mark is taken off `text` itself, so that `hash` below fits both `line` and the text
    // given to keepLeadingComment. Left in, it would become part of the first word and spoil the
    // turn count.
    if (lineNumber == 1 && text.substr(0, byteOrderMark.size()) == byteOrderMark)
        text.remove_prefix(byteOrderMark.size());
    std::string_view line = text;
    const size_t hash = line.find('#');
    // Without a '#', hash is npos and substr keeps the whole line.
    line = line.substr(0, hash);
    if (line.find('\0') != std::string_view::npos) {
        result->errorLine = lineNumber;
        result->error = "NUL character in the line";
        return false;
    }
    const std::vector<std::string_view> words = splitWords(line);
    if (words.empty()) {
        keepLeadingComment(text, hash, result);
        return true;
    }
    ScriptLine parsed;
    parsed.lineNumber = lineNumber;
    std::string error = parseLine(words, &parsed);
    // A refused appendLine leaves the script as it was, so totalTurns is still the sum before this
    // line and shows which bound was passed: 2147483640 turns and a line of 8 make 2147483648, one
    // too many.
    if (error.empty() && !appendLine(&result->script, parsed))
        error = result->script.totalTurns + parsed.turns > maxScriptTurns
                    ? "the script would run more than 2147483647 turns"
                    : "the script would hold more than " + std::to_string(maxScriptCodes) + " keys";
    if (!error.empty()) {
        result->errorLine = lineNumber;
        result->error = std::move(error);
        return false;
    }
    return true;
}

}   // namespace

// A '\n' at the very end starts no further line: in "1 up\n" the break is at 4, start becomes 5,
// the size, and the loop ends. On a malformed line the lines before it stay in the result's
// script, with ok still false.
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
    // Holds the unfinished line from one block to the next, so a line may span several blocks.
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
            // Tested after each piece, so the line grows past the bound by one block at most
            // before it is given up.
            if (line.size() > maxScriptLineBytes) {
                // This line has not been counted yet, hence the + 1.
                parseScriptLine(line, lineNumber + 1, &result);   // refuses it as too long
                return result;
            }
            at = end + 1;
            // The block ended inside a line: what was collected stays in `line`, and the next
            // block carries on from there.
            if (newline == nullptr)
                break;
            if (!parseScriptLine(line, ++lineNumber, &result))
                return result;
            line.clear();
        }
    }
    // fread gives 0 both at the end and on an error. This is asked before the rest is parsed, so
    // that a line cut off by a read error is not taken for a whole one.
    if (std::ferror(in) != 0) {
        *readFailed = true;
        return result;
    }
    // The last line, when the input does not end with '\n'.
    if (!line.empty() && !parseScriptLine(line, ++lineNumber, &result))
        return result;
    result.ok = true;
    return result;
}

void appendTokens(const std::vector<int32_t>& codes, KeyKind kind, std::string* text)
{
    for (const int32_t code : codes)
        if (const GameKey* key = findGameKey(code, kind)) {
            *text += ' ';
            *text += key->token;
        }
}

// Three turns holding up, with a mode switch and Enter pressed, give "3 up +altenter +enter". The
// parser sorts words by kind, so putting the held keys first changes nothing when the line is read
// back.
std::string formatScriptLine(const ScriptLine& line)
{
    std::string text = std::to_string(line.turns);
    appendTokens(line.input.held, KeyKind::held, &text);
    if (line.input.modeSwitch) {
        text += ' ';
        text += modeSwitchToken;
    }
    appendTokens(line.input.presses, KeyKind::press, &text);
    return text + "\n";
}

// i must be below size(). The number of presses is not stored: they reach from the end of the held
// keys to the next run's first code. With firstCode 5, heldCount 2 and the next run at 8, codes 5
// and 6 are held and 7 is pressed.
ScriptLine Script::line(size_t i) const
{
    const ScriptRun& run = runs[i];
    const size_t end = i + 1 < runs.size() ? runs[i + 1].firstCode : codes.size();
    const auto first = codes.begin() + run.firstCode, presses = first + run.heldCount;
    ScriptLine line;
    line.turns = run.turns;
    line.input.held.assign(first, presses);
    line.input.presses.assign(presses, codes.begin() + static_cast<std::ptrdiff_t>(end));
    line.input.modeSwitch = run.modeSwitch;
    line.lineNumber = run.lineNumber;
    return line;
}

bool appendLine(Script* script, const ScriptLine& line)
{
    // Held keys are stored once each, so "2 up up" holds one key; the comparison with the last run
    // and heldCount both need this. Presses are not thinned out, as a repeated one is a second
    // press.
    std::vector<uint8_t> held;
    for (const int32_t code : line.input.held)
        if (std::find(held.begin(), held.end(), code) == held.end())
            held.push_back(static_cast<uint8_t>(code));
    // Both bounds are tested before anything changes. The codes are counted as if the line made a
    // run of its own, and the bound keeps firstCode within its 28 bits.
    if (script->totalTurns + line.turns > maxScriptTurns ||
        script->codes.size() + held.size() + line.input.presses.size() > maxScriptCodes)
        return false;
    script->totalTurns += line.turns;
    // Presses and a mode switch come on a run's first turn, so a line with either must start a new
    // run. The last run may have them: "1 up +enter" and then "4 up" become one run of 5 turns,
    // with Enter still on its first.
    if (!script->runs.empty() && line.input.presses.empty() && !line.input.modeSwitch) {
        ScriptRun& last = script->runs.back();
        const auto lastHeld = script->codes.begin() + last.firstCode;
        // The sizes must be compared first: is_permutation reads held.size() codes from lastHeld,
        // and with equal sizes these are exactly the last run's held keys.
        if (held.size() == last.heldCount && std::is_permutation(held.begin(), held.end(), lastHeld)) {
            last.turns += line.turns;   // within the script's turns, so within 32 bits
            return true;
        }
    }
    ScriptRun run;
    run.turns = line.turns;
    run.lineNumber = line.lineNumber;
    // Taken before the codes are added below, so it points at this run's first one.
    run.firstCode = static_cast<uint32_t>(script->codes.size());
    run.heldCount = static_cast<uint32_t>(held.size()) & 7;   // five keys at most
    run.modeSwitch = line.input.modeSwitch;
    script->runs.push_back(run);
    // Held keys go in before presses, the order by which Script::line tells them apart.
    script->codes.insert(script->codes.end(), held.begin(), held.end());
    for (const int32_t code : line.input.presses)
        script->codes.push_back(static_cast<uint8_t>(code));
    return true;
}

// The cursor moves forward and not back, so turns must not decrease between calls with the same
// cursor. With runs of 3 and 2 turns, turn 3 is below 1 + 3 and stays in the first run, turn 4
// moves to the second with firstTurn 4, and turn 6 is past the end.
const ScriptLine* lineForTurn(const Script& script, int64_t turn, ScriptCursor* cursor)
{
    while (cursor->run < script.runs.size() && turn >= cursor->firstTurn + script.runs[cursor->run].turns) {
        cursor->firstTurn += script.runs[cursor->run].turns;
        ++cursor->run;
    }
    if (cursor->run >= script.runs.size())
        return nullptr;
    // The run is unpacked once and reused for its other turns. lineOf starts at SIZE_MAX, so the
    // first run is unpacked too. The returned pointer leads into the cursor, and its line is
    // overwritten when a later run is reached.
    if (cursor->lineOf != cursor->run) {
        cursor->line = script.line(cursor->run);
        cursor->lineOf = cursor->run;
    }
    return &cursor->line;
}

// Past the end the input is left untouched. A caller that skips over a run's first turn does not
// get that run's presses or mode switch, though it does get its held keys.
bool scriptTurnInput(const Script& script, int64_t turn, ScriptCursor* cursor, TurnInput* input)
{
    const ScriptLine* line = lineForTurn(script, turn, cursor);
    if (line == nullptr)
        return false;
    input->held = line->input.held;
    const bool first = turn == cursor->firstTurn;
    input->presses = first ? line->input.presses : std::vector<int32_t>{};
    input->modeSwitch = first && line->input.modeSwitch;
    return true;
}
