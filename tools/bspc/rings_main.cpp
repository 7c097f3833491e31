// skeleton-rings: turns the designer's robot rings into gegner.dat.
#include <cstdio>
#include <cstring>
#include <string>

#include "help_version.h"
#include "plan.h"
#include "rings.h"

namespace {

constexpr int exitRefused = 1;
constexpr int exitUsage = 64;
constexpr int exitNoInput = 66;
constexpr int exitCantCreate = 73;

const char* const usage = "usage: skeleton-rings RINGS.txt OUT.dat\n"
                          "       skeleton-rings --help | --version\n";

const char* const help = "\n"
                         "Reads the robots' rings of waypoints from RINGS.txt (a \"robot\" line per\n"
                         "robot, then its corner points; see skeleton-rings(6)) and writes the robot\n"
                         "file the game reads, gegner.dat, to OUT.dat. Sides longer than the\n"
                         "robot's step are cut into legs; each ring closes smoothly.\n"
                         "\n"
                         "  --help     show this text\n"
                         "  --version  show the version\n"
                         "\n"
                         "Exit status: 0 done; 1 RINGS.txt is refused (the message names the line);\n"
                         "64 bad options; 66 RINGS.txt cannot be read; 73 OUT.dat cannot be written.\n";

}   // namespace

int main(int argc, char** argv)
{
    if (answerHelpOrVersion(argc, argv, "skeleton-rings", usage, help))
        return 0;
    if (argc != 3 || argv[1][0] == '-' || argv[2][0] == '-') {
        std::fprintf(stderr, "skeleton-rings: %s\n%s",
                     argc != 3 ? "give a ring file and an output file" : "unknown option", usage);
        return exitUsage;
    }
    std::string text, error;
    std::vector<Ring> rings;
    if (!readTextFile(argv[1], &text)) {
        std::fprintf(stderr, "%s: cannot read the rings\n", argv[1]);
        return exitNoInput;
    }
    if (!parseRingSource(text, argv[1], &rings, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return exitRefused;
    }
    const std::string out = writeRobotFile(rings);
    std::FILE* file = std::fopen(argv[2], "wb");
    if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size() || std::fclose(file) != 0) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return exitCantCreate;
    }
    size_t waypoints = 0;
    for (const Ring& r : rings)
        waypoints += r.size();
    std::printf("%s: %zu robots, %zu waypoints\n", argv[1], rings.size(), waypoints);
    return 0;
}
