// skeleton-bench: the game's own frame steps timed along the walk, a full-screen wall frame
// beside the plain fixed-point fill of the same pixels, crowds of robots against a few on the
// classic level and on an open field, the display conversion and the display path, how
// frames, load and memory grow, and jumps through a long recording.
//
// Every ratio is measured A B A B: the two sides alternate, each pair gives one ratio, and
// the table shows the median of the pairs with their lowest and highest.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "gamerun.h"
#include "sections.h"
#include "version.h"

namespace fs = std::filesystem;

namespace {

// Reads the command line, prepares a scratch folder and the game, and runs the wanted sections in
// a fixed order. parseOptions fills one Options, which the sections only read. The game is started
// once, in the data folder, and shared by the sections; since they may change the current
// directory, paths given on the command line are made absolute first. Called with --measure-world,
// the program is instead the child process of the scaling tables. Exit code 64 means a bad command
// line and 66 an unusable input.
constexpr const char* usage =
    "usage: skeleton-bench [--data DIR] [--pairs N] [--no-callgrind] [--no-scaling] [--wall-shot FILE]\n"
    "                      [--only SECTION] [--work DIR]\n"
    "  --data DIR       the game folder of the walk (default: the classic level)\n"
    "  --pairs N        A B pairs behind every ratio, at least 5 (default 7)\n"
    "  --no-callgrind   leave out the instruction counts\n"
    "  --no-scaling     leave out the tables of growing worlds\n"
    "  --wall-shot FILE save the full-screen wall frame as a PNG\n"
    "  --only SECTION   one part of the table: steps, walls, crowds, fields, kernels, display, scaling,\n"
    "                   tools, jumps\n"
    "  --work DIR       make the game folders in DIR and keep them there (to profile a scene)\n"
    "  --help, --version\n";

// These names must match the ones main passes to `wanted`; a name listed only here would be
// accepted and run nothing.
constexpr const char* sections[] = {"steps",   "walls",   "crowds", "fields", "kernels",
                                    "display", "scaling", "tools",  "jumps"};

// Prints its own message before returning false, so main only has to pass on the exit code.
bool parseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--no-callgrind") {
            options.callgrind = false;
        } else if (word == "--no-scaling") {
            options.scaling = false;
        } else if (word == "--only" && i + 1 < argc) {
            // Taking the value moves i past it. An option whose value is missing fails the i + 1
            // test and ends up as an unknown option.
            options.only = argv[++i];
            if (std::find(std::begin(sections), std::end(sections), options.only) == std::end(sections)) {
                std::fprintf(stderr, "skeleton-bench: no section '%s'\n%s", options.only.c_str(), usage);
                return false;
            }
        } else if (word == "--wall-shot" && i + 1 < argc) {
            // Resolved now, against the directory the user started in, because main changes
            // directory later.
            options.wallShot = fs::absolute(argv[++i]).string();
        } else if (word == "--work" && i + 1 < argc) {
            options.work = fs::absolute(argv[++i]).string();
        } else if (word == "--data" && i + 1 < argc) {
            options.data = argv[++i];
        } else if (word == "--pairs" && i + 1 < argc) {
            // atoi gives 0 for a word that is not a number, so the check below turns that away
            // too.
            options.pairs = std::atoi(argv[++i]);
            if (options.pairs < 5) {
                std::fprintf(stderr, "skeleton-bench: --pairs takes 5 or more\n%s", usage);
                return false;
            }
        } else {
            std::fprintf(stderr, "skeleton-bench: unknown option '%s'\n%s", word.c_str(), usage);
            return false;
        }
    }
    return true;
}

}   // namespace

int main(int argc, char** argv)
{
    Options options;
    // Comes before all other output: the parent reads a raw ScaleResult from this process's
    // stdout, and any text ahead of it would spoil the figures.
    if (argc == 4 && std::strcmp(argv[1], "--measure-world") == 0)
        return measureWorldHere(options, argv[2], argv[3]);
    // Recognised only as the sole argument; beside other options it reaches parseOptions and is
    // refused as unknown.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("skeleton-bench %s\n", skeletonVersion);
        return 0;
    }
    if (!parseOptions(argc, argv, options))
        return 64;
    // Done after parsing so that it covers the default folder as well as --data.
    options.data = fs::absolute(options.data).string();
    if (access((fs::path(options.data) / "test.bsp").c_str(), R_OK) != 0) {
        std::fprintf(stderr, "skeleton-bench: no readable test.bsp in %s\n", options.data.c_str());
        return 66;
    }
    // The process id in the name keeps benchmarks running at the same time out of each other's
    // folders.
    const fs::path work = !options.work.empty()
                              ? fs::path(options.work)
                              : fs::temp_directory_path() / ("skeleton-bench-" + std::to_string(getpid()));
    fs::create_directories(work);
    // Read before the change of directory, so a relative script path still counts from the
    // starting directory.
    const Script walk = loadScript(options.walk);

    if (chdir(options.data.c_str()) != 0) {
        std::fprintf(stderr, "skeleton-bench: cannot enter %s\n", options.data.c_str());
        return 66;
    }
    // Has to follow the chdir, since the game starts from the files in the current directory.
    startGame();
    const auto wanted = [&options](const char* section) {
        return options.only.empty() || options.only == section;
    };
    if (wanted("steps"))
        stepsSection(options, walk, work);
    if (wanted("walls"))
        wallSection(options, work);
    if (wanted("crowds"))
        crowdSection(options, walk, work);
    if (wanted("fields"))
        fieldSection(options, work);
    if (wanted("kernels"))
        kernelSection(options);
    if (wanted("display"))
        displaySection(options);
    // --no-scaling wins over --only scaling; given both, no section runs.
    if (options.scaling && wanted("scaling"))
        scalingSection(options, work);
    if (wanted("tools"))
        toolSection(options, work);
    if (wanted("jumps"))
        jumpSection(options);
    std::error_code ignored;
    // A folder named with --work is kept. The error_code form makes a failed removal harmless to
    // the exit code instead of throwing.
    if (options.work.empty())
        fs::remove_all(work, ignored);
    return 0;
}
