// --help and --version, answered the same way by the tools that take them
// anywhere on the command line, before any other argument is looked at.
#pragma once
#include "version.h"
#include <cstdio>
#include <cstring>

// True when an argument is --help (prints USAGE and HELP) or --version
// (prints "NAME VERSION"); the program then ends with code 0. The first of
// the two that stands in the arguments is the one answered.
inline bool answerHelpOrVersion(int argc, char** argv, const char* name, const char* usage, const char* help)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("%s%s", usage, help);
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", name, skeletonVersion);
            return true;
        }
    }
    return false;
}
