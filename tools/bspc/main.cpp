// skeleton-bspc: compiles a level plan into test.bsp, draws it, and writes benchmark plans.
#include <chrono>
#include <cstdio>
#include <string>

#include "compile.h"
#include "generate.h"
#include "help_version.h"
#include "picture.h"
#include "tokens.h"
#include "toolfiles.h"

namespace {

constexpr int exitRefused = 1;   // the plan or the robot file is not a valid one

const char* const usage = "usage: skeleton-bspc PLAN [-o OUT.bsp] [--svg FILE [--robots gegner.dat]]\n"
                          "       skeleton-bspc --generate-plan WALLS OUT.plan [--seed S]\n"
                          "       skeleton-bspc --help | --version\n";

// The defaults here repeat those of Options, and the wall bound repeats maxGeneratedWalls, so a
// change to either needs one here too.
const char* const help = "\n"
                         "Compiles the level plan PLAN (walls as polylines, see skeleton-bspc(6); - reads\n"
                         "standard input) into the BSP level file the game reads, and reports walls,\n"
                         "nodes, splits and depth.\n"
                         "\n"
                         "  -o OUT.bsp            the level file to write (default: test.bsp)\n"
                         "  --svg FILE            also draw the plan and its BSP tree as an SVG picture\n"
                         "  --robots gegner.dat   draw these robots' rings into the picture too\n"
                         "  --generate-plan WALLS OUT.plan\n"
                         "                        write a generated plan of about WALLS walls (1 to\n"
                         "                        1000000) instead\n"
                         "  --seed S              the random seed of --generate-plan (default: 1)\n"
                         "  --help                show this text\n"
                         "  --version             show the version\n"
                         "\n"
                         "An output that is one of the inputs, or another output, is refused; every\n"
                         "output is written whole or not at all.\n"
                         "\n"
                         "Exit status: 0 done; 1 the plan or the robot file is refused (the message\n"
                         "names the file, the line and the fault); 64 bad options; 66 an input\n"
                         "cannot be read; 73 an output cannot be written.\n";

constexpr int64_t maxGeneratedWalls = 1000000;

// A nonzero generate is also the mode switch: main writes a generated plan when it is above 0 and
// compiles a plan otherwise. output serves both modes.
struct Options {
    std::string plan, output = "test.bsp", svg, robots;
    int64_t generate = 0;
    uint64_t seed = 1;
};

// A whole decimal number in [low, high].
bool parseCount(const std::string& text, int64_t low, int64_t high, int64_t* value)
{
    // The digit test turns away signs and spaces, but empty text passes it and is left to
    // parseInteger. A number out of range stays in *value although the answer is false, so the
    // caller must not use it then.
    return text.find_first_not_of("0123456789") == std::string::npos && parseInteger(text, value) &&
           *value >= low && *value <= high;
}

bool parseSeed(const std::string& text, uint64_t* seed)
{
    // UINT64_MAX has 20 digits, so longer text is refused at once, even if only leading zeros make
    // it long.
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    uint64_t value = 0;
    for (const char c : text) {
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tested before multiplying, because unsigned arithmetic would wrap unnoticed. After
        // 1844674407370955161 a digit 5 still fits, as (UINT64_MAX - 5) / 10 is that same value; a
        // digit 6 makes the limit one less, and the number is refused.
        if (value > (UINT64_MAX - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    *seed = value;
    return true;
}

// Empty when the words make a command; else what is wrong with them.
std::string parseArguments(int argc, char** argv, Options* o)
{
    for (int i = 1; i < argc; ++i) {
        // Each branch that takes a value moves i past it, so the loop never reads a value as an
        // option or a plan.
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        // An empty word names no file: the output would fail late, a
        // picture or its robots would be left out without a word.
        if ((a == "-o" || a == "--svg" || a == "--robots" || a == "--seed") && (!hasValue || !*argv[i + 1]))
            return a + " needs a value";
        if (a == "-o") {
            o->output = argv[++i];
        } else if (a == "--svg") {
            o->svg = argv[++i];
        } else if (a == "--robots") {
            o->robots = argv[++i];
        } else if (a == "--seed") {
            if (!parseSeed(argv[++i], &o->seed))
                return "--seed needs a whole number from 0 to 18446744073709551615";
        } else if (a == "--generate-plan") {
            // The count of words is tested first, since the later tests read argv[i + 1] and
            // argv[i + 2]. The lower bound of 1 keeps generate from staying 0 once the option is
            // accepted.
            if (i + 2 >= argc || !parseCount(argv[i + 1], 1, maxGeneratedWalls, &o->generate) ||
                !*argv[i + 2])
                return "--generate-plan needs WALLS, 1 to 1000000, and OUT.plan";
            o->output = argv[i + 2];
            i += 2;
        } else if ((a == "-" || (!a.empty() && a[0] != '-')) && o->plan.empty()) {
            // A lone "-" counts as a plan, standard input, though it starts like an option. A
            // second plan finds o->plan filled and falls through to the error below.
            o->plan = a;
        } else {
            return a.empty() || a[0] == '-' ? "unknown option " + a : "more than one plan: " + a;
        }
    }
    if (o->generate > 0 && !o->plan.empty())
        return "give a plan or --generate-plan, not both";
    return o->generate > 0 || !o->plan.empty() ? "" : "no plan given";
}

// Hands the code back so that a caller can print the message and leave in one return statement.
int refuse(const std::string& message, int code = exitRefused)
{
    std::fprintf(stderr, "%s\n", message.c_str());
    return code;
}

// A read input's text, or the exit code of its refusal (0 when read).
int readSource(const std::string& path, const char* what, std::string* text)
{
    std::string fault;
    const InputFault read = readInput(path, maxPlanBytes, text, &fault);
    if (read == InputFault::none)
        return 0;
    const std::string name = path == "-" ? "<stdin>" : path;
    // Input past maxPlanBytes was readable but is not acceptable, so it exits with 1 like a bad
    // plan; the other read faults exit with exitNoInput.
    return refuse(name + ": cannot read " + what + ": " + fault,
                  read == InputFault::tooLarge ? exitRefused : exitNoInput);
}

int writeFileOf(const std::string& path, const std::string& text, const char* what)
{
    std::string error;
    if (!writeOutput(path, text, &error))
        return refuse(path + ": cannot write " + what + ": " + error, exitCantCreate);
    return 0;
}

// The robots' rings for the picture, or the exit code of their refusal.
int readRings(const std::string& path, std::vector<Ring>* rings)
{
    std::string text, error;
    // Without a robot file the rings stay empty and the picture is drawn without robots.
    if (path.empty())
        return 0;
    if (const int refused = readSource(path, "the robots", &text))
        return refused;
    // The path is put in front here, while compileLevel is given the name and builds it into its
    // own messages.
    return readRobotFile(text, rings, &error) ? 0 : refuse(path + ": " + error);
}

// Whatever can be refused, the plan, the robots and the size of the picture, is settled before the
// first write, so a refusal leaves no new level behind.
int compile(const Options& o)
{
    const auto started = std::chrono::steady_clock::now();
    const std::string name = o.plan == "-" ? "<stdin>" : o.plan;
    std::string text, svg;
    std::vector<Ring> rings;
    if (const int refused = readSource(o.plan, "the plan", &text))
        return refused;
    const LevelBuild level = compileLevel(text, name);
    if (!level.ok)
        return refuse(level.error);
    // The robots matter only to the picture, so without --svg their file is not read and cannot
    // cause a refusal.
    if (const int refused = o.svg.empty() ? 0 : readRings(o.robots, &rings))
        return refused;
    // The picture is built in memory ahead of the level's write; drawn later, an oversized one
    // would be refused with the level already written.
    if (!o.svg.empty() && !drawPlanSvg(level.plan, level.tree, rings, name, &svg))
        return refuse(o.svg + ": the picture would pass " + std::to_string(maxPictureBytes) +
                      " bytes; no picture written");
    if (const int failed = writeFileOf(o.output, level.bsp, "the level"))
        return failed;
    // The time covers reading, compiling, any drawing and writing the level, but not writing the
    // picture.
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    std::printf("%s: %zu walls in, %zu nodes out, %lld splits, depth %d (%.0f ms)\n", name.c_str(),
                level.plan.walls.size(), level.tree.nodes.size(), static_cast<long long>(level.tree.splits),
                level.tree.depth, ms);
    // A failure here still gives a failing exit code, though the level is already in place.
    return o.svg.empty() ? 0 : writeFileOf(o.svg, svg, "the picture");
}

}   // namespace

int main(int argc, char** argv)
{
    // Comes before parseArguments, which knows neither --help nor --version and would call them
    // unknown options.
    if (answerHelpOrVersion(argc, argv, "skeleton-bspc", usage, help))
        return 0;
    Options o;
    std::string problem = parseArguments(argc, argv, &o);
    // Generating reads no input and writes one file, so only a compile has names that can clash.
    if (problem.empty() && o.generate == 0)
        problem = findClash({{o.plan, "the plan"}, {o.robots, "the robot file"}},
                            {{o.output, "the level"}, {o.svg, "the picture"}});
    if (!problem.empty()) {
        std::fprintf(stderr, "skeleton-bspc: %s\n%s", problem.c_str(), usage);
        return exitUsage;
    }
    if (o.generate > 0)
        return writeFileOf(o.output, generatePlan(o.generate, o.seed), "the plan");
    return compile(o);
}
