// skeleton-rings: turns the designer's robot rings into gegner.dat.
#include <cstdio>
#include <string>

#include "compile.h"
#include "help_version.h"
#include "toolfiles.h"

namespace {

// The run goes one way: answer help or version, check the words, read the rings, compile them in
// memory, write the robot file and print a summary. Each step that fails prints its message to
// standard error and ends the program with its own kind of exit status, so later steps can rely on
// the earlier ones.
constexpr int exitRefused = 1;

const char* const usage = "usage: skeleton-rings RINGS.txt OUT.dat\n"
                          "       skeleton-rings --help | --version\n";

const char* const help = "\n"
                         "Reads the robots' rings of waypoints from RINGS.txt (a \"robot\" line per\n"
                         "robot, then its corner points; see skeleton-rings(6); - reads standard\n"
                         "input) and writes the robot file the game reads, gegner.dat, to OUT.dat.\n"
                         "Sides longer than the robot's step are cut into legs; each ring closes\n"
                         "smoothly. More robots (4096) or waypoints in a ring (65536) than the game\n"
                         "reads are refused. OUT.dat is written whole or not at all, and never over\n"
                         "RINGS.txt.\n"
                         "\n"
                         "  --help     show this text\n"
                         "  --version  show the version\n"
                         "\n"
                         "Exit status: 0 done; 1 RINGS.txt is refused (the message names the line);\n"
                         "64 bad options; 66 RINGS.txt cannot be read; 73 OUT.dat cannot be written.\n";

// Empty when the words name a ring file and an output; else what is wrong.
std::string problemWith(int argc, char** argv)
{
    // The program's own name counts as one, so this asks for exactly two words.
    if (argc != 3)
        return "give a ring file and an output file";
    const std::string in = argv[1], out = argv[2];
    if (in.empty() || out.empty())
        return "give a ring file and an output file, not an empty word";
    // A lone "-" is accepted as the input, for standard input, but not as the output.
    if ((in[0] == '-' && in != "-") || out[0] == '-')
        return "unknown option";
    // Its answer becomes the problem text, so an empty string lets the run go on.
    return findClash({{in, "the rings"}}, {{out, "the robot file"}});
}

int fail(const std::string& message, int code)
{
    std::fprintf(stderr, "%s\n", message.c_str());
    return code;
}

}   // namespace

int main(int argc, char** argv)
{
    // Comes before the words are checked, since --help alone would fail the count of two.
    if (answerHelpOrVersion(argc, argv, "skeleton-rings", usage, help))
        return 0;
    const std::string problem = problemWith(argc, argv);
    if (!problem.empty())
        return fail("skeleton-rings: " + problem + "\n" + usage, exitUsage);
    // The name used in messages; reading still gets the word as given.
    const std::string name = std::string(argv[1]) == "-" ? "<stdin>" : argv[1];
    std::string text, fault, error;
    const InputFault read = readInput(argv[1], maxPlanBytes, &text, &fault);
    // An input that is too large counts as refused, like a ring source with an error, not as one
    // that cannot be read.
    if (read != InputFault::none)
        return fail(name + ": cannot read the rings: " + fault,
                    read == InputFault::tooLarge ? exitRefused : exitNoInput);
    // Compiled in full before the output is touched, so a refused source leaves OUT.dat as it was.
    const RobotBuild robots = compileRobots(text, name);
    // Printed as it is, since the compile step was already given the name for its messages.
    if (!robots.ok)
        return fail(robots.error, exitRefused);
    if (!writeOutput(argv[2], robots.dat, &error))
        return fail(std::string(argv[2]) + ": cannot write: " + error, exitCantCreate);
    std::printf("%s: %zu robots, %zu waypoints\n", name.c_str(), robots.rings.size(), robots.waypoints);
    return 0;
}
