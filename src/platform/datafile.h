// Opening a data file for reading: only a regular file is ever read. A FIFO,
// a device, a socket or a directory in a data file's place is refused at
// once, without an open that could wait for a writer.
#pragma once
#include <cstdio>
#include <string>

// Opens `name` for reading ("r" or "rb"). Returns null when it cannot be
// opened (*fault empty: missing or unreadable) or is not a regular file
// (*fault says what it is, e.g. "is a FIFO, not a regular file").
std::FILE* openDataFile(const char* name, const char* mode, std::string* fault);

// What a file of this st_mode is when it is no regular file, as openDataFile
// says it ("is a directory, not a regular file").
const char* notRegularFault(unsigned mode);
