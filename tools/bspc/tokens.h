// The words of a line of a plan or ring source, and the numbers in them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The lines of a text, one at a time, without their line breaks (nor the
// UTF-8 byte order mark an editor may have put first).
struct LineReader {
    std::string_view rest;
    int32_t number = 0;   // of the line last taken, from 1

    bool next(std::string_view* line);
};

// White-space-separated words, one at a time: nothing is copied, however
// long the text.
struct WordReader {
    std::string_view rest;

    bool next(std::string_view* word);
};

// The words of a line up to its '#' comment.
WordReader wordsOfLine(std::string_view line);

// A line of a plan or ring source that holds a word: a keyword line (its
// first word starts with a letter) with the words after the keyword, or a
// line of points with all its words.
struct SourceLine {
    int32_t number = 0;
    bool keyword = false;
    std::string_view first;   // the keyword
    WordReader words;
};

// The lines of a source that hold a word, one at a time; lines.number is
// the number of the last line read.
struct SourceReader {
    LineReader lines;

    bool next(SourceLine* line);
};

// A whole word as a decimal integer in the 64-bit range.
bool parseInteger(std::string_view token, int64_t* value);

// A whole word as a finite real number.
bool parseReal(std::string_view token, double* value);

// A number printed with this many decimals (printf's %.Nf), however long.
std::string fixedDecimals(double value, int32_t decimals);

// A word as the messages quote it: printable, and cut when long.
std::string quotedWord(std::string_view word);
