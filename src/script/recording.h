// What a recording says about itself: comment lines at its head naming the
// program that made it, the shipped level it was played on and the SHA-256
// of that level's two files, so that whoever plays it finds the level and
// refuses another. Comments keep it a plain replay script.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// The recordings' own file name ending.
constexpr std::string_view recordingFileEnding = ".skrec";

// The SHA-256 of a level's test.bsp and gegner.dat as 64 lower-case hex
// digits each; empty when not known.
struct LevelDigests {
    std::string bsp;
    std::string robots;
    bool known() const { return !bsp.empty() || !robots.empty(); }
    bool operator==(const LevelDigests& other) const = default;
};

struct RecordingHeader {
    std::string program;   // "skeleton-demo 1.0.0"; empty when not said
    std::string level;     // a shipped level's name; empty when not one
    LevelDigests digests;
    std::vector<std::string> notes;   // more comment lines (the bot's seed)
};

// The header's lines, the first one the recording's mark:
//   # skeleton recording: a replay script, one line per run of equal turns
//   # program skeleton-demo 1.0.0
//   # level intro
//   # sha256 test.bsp 3b0f...
//   # sha256 gegner.dat 9e1c...
std::string formatRecordingHeader(const RecordingHeader& header);

// What the leading comments of a script (ScriptParse::leadingComments) say;
// lines of other words, or with a malformed name or digest, say nothing.
RecordingHeader parseRecordingHeader(const std::vector<std::string>& leadingComments);

// A shipped level's name is a plain folder name: a letter or digit, then
// letters, digits, '.', '_' and '-'.
bool validLevelName(std::string_view name);

LevelDigests digestLevel(std::string_view bspBytes, std::string_view robotBytes);
// The SHA-256 of a file read to its end, as hex; false on a read error.
bool digestFile(std::FILE* file, std::string* hex);

// How a level's files stand to what a recording names.
enum class LevelMatch {
    unchecked,   // the recording names no digests (made before they were kept, or by hand)
    same,
    differs,
};
LevelMatch matchLevel(const RecordingHeader& header, const LevelDigests& level);

// "intro (test.bsp 3b0f1c2d..., gegner.dat 9e1c...)": a level as the
// messages name it, with the first digits of its files' digests: all of
// them, or those that `other` knows too and that differ from its.
std::string describeLevel(const std::string& name, const LevelDigests& digests,
                          const LevelDigests* other = nullptr);

// "NAME was recorded on intro (test.bsp 3b0f...), not on WHERE (test.bsp
// 77aa...)": what a player of recordings says of a level that differs.
std::string levelMismatch(const std::string& name, const RecordingHeader& header, const std::string& where,
                          const LevelDigests& level);
