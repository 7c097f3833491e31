// skeleton-bspc: compiles a level plan into test.bsp, draws it, and writes benchmark plans.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "generate.h"
#include "help_version.h"
#include "picture.h"
#include "plan.h"
#include "rings.h"
#include "tree.h"

namespace {

constexpr int exitRefused = 1;   // the plan or the robot file is not a valid one
constexpr int exitUsage = 64;
constexpr int exitNoInput = 66;
constexpr int exitCantCreate = 73;

const char* const usage = "usage: skeleton-bspc PLAN [-o OUT.bsp] [--svg FILE [--robots gegner.dat]]\n"
                          "       skeleton-bspc --generate-plan WALLS OUT.plan [--seed S]\n"
                          "       skeleton-bspc --help | --version\n";

const char* const help = "\n"
                         "Compiles the level plan PLAN (walls as polylines, see skeleton-bspc(6))\n"
                         "into the BSP level file the game reads, and reports walls, nodes, splits\n"
                         "and depth.\n"
                         "\n"
                         "  -o OUT.bsp            the level file to write (default: test.bsp)\n"
                         "  --svg FILE            also draw the plan and its BSP tree as an SVG picture\n"
                         "  --robots gegner.dat   draw these robots' rings into the picture too\n"
                         "  --generate-plan WALLS OUT.plan\n"
                         "                        write a generated plan of about WALLS walls instead\n"
                         "  --seed S              the random seed of --generate-plan (default: 1)\n"
                         "  --help                show this text\n"
                         "  --version             show the version\n"
                         "\n"
                         "Exit status: 0 done; 1 the plan or the robot file is refused (the message\n"
                         "names the file, the line and the fault); 64 bad options; 66 an input\n"
                         "cannot be read; 73 an output cannot be written.\n";

struct Options {
    std::string plan, output = "test.bsp", svg, robots;
    long long generate = -1;
    unsigned long long seed = 1;
};

bool parseArguments(int argc, char** argv, Options* o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "-o" && hasValue) {
            o->output = argv[++i];
        } else if (a == "--svg" && hasValue) {
            o->svg = argv[++i];
        } else if (a == "--robots" && hasValue) {
            o->robots = argv[++i];
        } else if (a == "--seed" && hasValue) {
            o->seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (a == "--generate-plan" && i + 2 < argc) {
            char* end = nullptr;
            o->generate = std::strtoll(argv[++i], &end, 10);
            if (*end != '\0' || o->generate < 1)
                return false;
            o->output = argv[++i];
        } else if (!a.empty() && a[0] != '-' && o->plan.empty()) {
            o->plan = a;
        } else {
            return false;
        }
    }
    return o->generate > 0 || !o->plan.empty();
}

bool writeFile(const std::string& path, const std::string& text)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && ok;
}

int refuse(const std::string& message, int code = exitRefused)
{
    std::fprintf(stderr, "%s\n", message.c_str());
    return code;
}

int compile(const Options& o)
{
    const auto started = std::chrono::steady_clock::now();
    std::string text, error;
    if (!readTextFile(o.plan, &text))
        return refuse(o.plan + ": cannot read the plan", exitNoInput);
    Plan plan;
    Tree tree;
    if (!parsePlan(text, o.plan, &plan, &error) || !checkStart(plan, o.plan, &error))
        return refuse(error);
    if (!buildTree(plan.walls, BuildOptions{}, o.plan, &tree, &error))
        return refuse(error);
    if (!writeFile(o.output, writeTree(tree)))
        return refuse(o.output + ": cannot write the level", exitCantCreate);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    std::printf("%s: %zu walls in, %zu nodes out, %lld splits, depth %d (%.0f ms)\n", o.plan.c_str(),
                plan.walls.size(), tree.nodes.size(), static_cast<long long>(tree.splits), tree.depth, ms);
    if (o.svg.empty())
        return 0;
    std::vector<Ring> rings;
    if (!o.robots.empty()) {
        std::string robots;
        if (!readTextFile(o.robots, &robots))
            return refuse(o.robots + ": cannot read the robots", exitNoInput);
        if (!readRobotFile(robots, &rings, &error))
            return refuse(o.robots + ": " + error);
    }
    if (!writeFile(o.svg, drawPlanSvg(plan, tree, rings, o.plan)))
        return refuse(o.svg + ": cannot write", exitCantCreate);
    return 0;
}

}   // namespace

int main(int argc, char** argv)
{
    if (answerHelpOrVersion(argc, argv, "skeleton-bspc", usage, help))
        return 0;
    Options o;
    if (!parseArguments(argc, argv, &o)) {
        std::fprintf(stderr, "skeleton-bspc: %s\n%s", argc < 2 ? "no plan given" : "bad options", usage);
        return exitUsage;
    }
    if (o.generate > 0) {
        if (!writeFile(o.output, generatePlan(o.generate, o.seed)))
            return refuse(o.output + ": cannot write", exitCantCreate);
        return 0;
    }
    return compile(o);
}
