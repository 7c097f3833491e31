// The tools' files, one discipline for all: an input is a regular file or
// standard input, opened without waiting and read in bounded memory; an
// output never overwrites an input or another output, and appears under its
// name only once it is complete, so a failure leaves the old file whole.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/exit.h"   // the exit codes every tool uses for these failures

// Opens an input for reading: "-" is standard input, any other name only a
// regular file (a FIFO without a writer would wait forever, a device reads
// without end, a directory reads as nothing). Null with *fault saying why:
// "is a FIFO, not a regular file", or the system's reason ("No such file or
// directory").
std::FILE* openInput(const std::string& path, std::string* fault);

// Closes what openInput opened; standard input stays open.
void closeInput(std::FILE* file);

enum class InputFault { none, unreadable, tooLarge };

// Reads a whole input, at most maxBytes of it: a regular file larger than
// that is refused by its size before anything is read, standard input once
// it passes the bound. *fault says why on a refusal ("is larger than N
// bytes").
InputFault readInput(const std::string& path, size_t maxBytes, std::string* text, std::string* fault);

// A file a tool reads or writes, and how its messages name it ("the plan").
struct NamedFile {
    std::string path;
    std::string role;
};

// The first output that is one of the inputs (the same device and inode, or
// the same name in the same folder; "-" is whatever standard input is) or
// an earlier output, as "OUT: the trace would overwrite the script"; empty
// when there is none. Names that are empty are left out.
std::string findClash(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs);

// An output being written. A regular file (or a new one) is written to a
// temporary name in its folder and renamed over its name by commitOutput;
// a terminal, /dev/null or a FIFO someone reads is written directly.
struct Output {
    std::string path;        // as given
    std::string target;      // the name renamed to: path, or the file a link at path points to
    std::string temporary;   // empty when written directly
    std::FILE* file = nullptr;
};

// Opens the output; false with *error the system's reason or what the name
// is ("is a directory"). A file this user may not write is refused
// ("Permission denied"), though its folder would let it be replaced.
bool openOutput(const std::string& path, Output* out, std::string* error);

// Flushes, closes and renames; false with *error when any write or the
// rename failed, and then the temporary is gone and the old file is whole.
bool commitOutput(Output* out, std::string* error);

// Gives up: closes and removes the temporary; the old file stays as it was.
void discardOutput(Output* out);

// Opens an output written in place as it goes, for a live record that must
// keep every finished part through an abrupt end (a recording): created or
// emptied. A FIFO nobody reads is refused rather than waited on, and so are
// a directory and a block device. -1 with *error saying why.
int openLiveOutput(const std::string& path, std::string* error);

// The whole output at once, through openOutput and commitOutput.
bool writeOutput(const std::string& path, const std::string& bytes, std::string* error);

// Makes a fresh private folder PREFIX-XXXXXX for scratch files and returns
// its absolute name: in TMPDIR (a relative one counts from the current
// folder), else in /tmp when TMPDIR is unset or empty or cannot take it
// (missing, a file, not writable, full), as the launcher and the C
// library's temporary files do. Empty, with *problem naming the folders
// tried and why each failed, when /tmp cannot take it either.
std::string makeScratchFolder(const std::string& prefix, std::string* problem);

// Registers a file or (empty) folder to be removed however the program
// ends: a normal exit, std::exit from anywhere, or SIGINT, SIGTERM, SIGHUP,
// SIGPIPE, SIGQUIT, SIGXFSZ or SIGXCPU. Folders are removed after the files, the last registered
// first. unregisterRemoval takes a path off the list.
void removeAtEnd(const std::string& path);
void unregisterRemoval(const std::string& path);

// Removes what is registered now: for an end that skips the exit handlers
// (the game's own end, std::_Exit).
void removeRegistered();
