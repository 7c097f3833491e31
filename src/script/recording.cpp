// The header of a recording: written as comments, read back word by word.
#include "script/recording.h"

#include <algorithm>

#include "script/sha256.h"

namespace {

// Turns a recording's header into comment lines and back, and tells whether a level's files are
// those it was recorded on. Parsing takes the comments without their leading #, sorts known lines
// into fields and keeps the others as notes. Level files are reduced to SHA-256 digests, which
// matchLevel compares with the header's; levelMismatch then words the difference.
constexpr std::string_view mark = " skeleton recording: a replay script, one line per run of equal turns";
constexpr size_t shownDigits = 12;   // enough to tell two levels apart in a message

std::vector<std::string> words(std::string_view text)
{
    std::vector<std::string> found;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        const size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t')
            ++i;
        // Trailing blanks leave an empty word here; kept, it would upset the exact word counts
        // that readHeaderLine tests.
        if (i > start)
            found.emplace_back(text.substr(start, i - start));
    }
    return found;
}

bool isDigest(std::string_view text)
{
    // matchLevel compares digests as text, so only lower-case hex passes; a line with upper-case
    // digits ends up as a note.
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

bool isMark(std::string_view comment)
{
    // Only the part before the colon counts, so the wording after it can change and older
    // recordings are still recognised.
    return comment.substr(0, mark.find(':')) == mark.substr(0, mark.find(':'));
}

// Takes one comment line into the header; false when it says nothing of it.
bool readHeaderLine(const std::vector<std::string>& w, RecordingHeader* header)
{
    if (w.size() >= 2 && w[0] == "program") {
        // The words are joined again with single spaces, so tabs and repeated blanks inside the
        // program's name are not kept.
        header->program = w[1];
        for (size_t i = 2; i < w.size(); ++i)
            header->program += " " + w[i];
        return true;
    }
    if (w.size() == 2 && w[0] == "level" && validLevelName(w[1])) {
        header->level = w[1];
        return true;
    }
    if (w.size() == 3 && w[0] == "sha256" && isDigest(w[2])) {
        if (w[1] == "test.bsp")
            header->digests.bsp = w[2];
        else if (w[1] == "gegner.dat")
            header->digests.robots = w[2];
        else
            return false;
        return true;
    }
    return false;
}

void describeFile(const char* file, const std::string& digest, std::string* text)
{
    *text += (text->empty() ? "" : ", ") + std::string(file) + " " +
             (digest.empty() ? "unknown" : digest.substr(0, shownDigits) + "...");
}

}   // namespace

// An empty field writes no line at all, and so reads back as empty.
std::string formatRecordingHeader(const RecordingHeader& header)
{
    std::string text = "#" + std::string(mark) + "\n";
    if (!header.program.empty())
        text += "# program " + header.program + "\n";
    if (!header.level.empty())
        text += "# level " + header.level + "\n";
    if (!header.digests.bsp.empty())
        text += "# sha256 test.bsp " + header.digests.bsp + "\n";
    if (!header.digests.robots.empty())
        text += "# sha256 gegner.dat " + header.digests.robots + "\n";
    for (const std::string& note : header.notes)
        text += "# " + note + "\n";
    return text;
}

RecordingHeader parseRecordingHeader(const std::vector<std::string>& leadingComments)
{
    RecordingHeader header;
    for (const std::string& comment : leadingComments) {
        std::string_view line = comment;
        // In a file with CRLF line ends the \r would stick to the last word: a digest would have
        // 65 characters and be refused.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // The mark is left out of the notes because formatRecordingHeader writes it itself; kept,
        // it would appear twice when the header is written again. Blank comments are dropped too.
        if (!readHeaderLine(words(line), &header) && !isMark(line)) {
            const size_t start = line.find_first_not_of(' ');
            if (start != std::string_view::npos)
                header.notes.emplace_back(line.substr(start));
        }
    }
    return header;
}

// The first character must be a letter or digit, which rules out "..", and slashes are refused
// everywhere. So are blanks, which would split the name in the two-word level line.
bool validLevelName(std::string_view name)
{
    const auto plain = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    };
    return !name.empty() && plain(name[0]) && std::all_of(name.begin(), name.end(), [&](char c) {
        return plain(c) || c == '.' || c == '_' || c == '-';
    });
}

LevelDigests digestLevel(std::string_view bspBytes, std::string_view robotBytes)
{
    return LevelDigests{digestHex(sha256(bspBytes)), digestHex(sha256(robotBytes))};
}

// Hashes from the file's current position to its end, and leaves closing it to the caller. On a
// read error hex stays untouched.
bool digestFile(std::FILE* file, std::string* hex)
{
    Sha256 hash;
    char block[65536];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        sha256Add(hash, block, got);
    // fread gives 0 both at the end and on an error; without this test a partly read file would
    // get a digest.
    if (std::ferror(file) != 0)
        return false;
    *hex = digestHex(sha256Finish(hash));
    return true;
}

LevelMatch matchLevel(const RecordingHeader& header, const LevelDigests& level)
{
    const LevelDigests& named = header.digests;
    if (!named.known())
        return LevelMatch::unchecked;
    // A digest the header lacks counts as the same, so only recorded files can make the levels
    // differ.
    const bool bspSame = named.bsp.empty() || named.bsp == level.bsp;
    const bool robotsSame = named.robots.empty() || named.robots == level.robots;
    return bspSame && robotsSame ? LevelMatch::same : LevelMatch::differs;
}

std::string describeLevel(const std::string& name, const LevelDigests& digests, const LevelDigests* other)
{
    // With another level to tell it from: the files both know and that differ.
    const auto shown = [&](const std::string& mine, const std::string& theirs) {
        return other == nullptr || (!mine.empty() && !theirs.empty() && mine != theirs);
    };
    std::string files;
    if (shown(digests.bsp, other != nullptr ? other->bsp : ""))
        describeFile("test.bsp", digests.bsp, &files);
    if (shown(digests.robots, other != nullptr ? other->robots : ""))
        describeFile("gegner.dat", digests.robots, &files);
    return name + " (" + files + ")";
}

std::string levelMismatch(const std::string& name, const RecordingHeader& header, const std::string& where,
                          const LevelDigests& level)
{
    // Each side is described against the other, so both list the same files: if only gegner.dat
    // differs, test.bsp is named on neither. With no difference the brackets would be empty, so
    // this is for levels that matchLevel found to differ.
    return name + " was recorded on " +
           describeLevel(header.level.empty() ? "a level" : header.level, header.digests, &level) +
           ", not on " + describeLevel(where, level, &header.digests);
}
