// How frames, load time and peak memory grow: generated levels of 100 to
// 100 000 walls, and 1 to 1000 robots spread through the classic level and
// massed in view. Each world is measured in a process of its own.
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "folders.h"
#include "gamerun.h"
#include "sections.h"

namespace fs = std::filesystem;

namespace {

struct ScaleResult {
    double frameNs[2] = {};   // detail 1, detail 2: median of five runs
    double resetMs = 0;
    long peakKb = 0;
};

// Runs this program again on its own for one world: a fresh process, so
// that its peak memory is that world's alone.
ScaleResult inChild(const fs::path& dir, const char* kind)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], 1);
        const std::string self = fs::read_symlink("/proc/self/exe").string();
        execl(self.c_str(), self.c_str(), "--measure-world", dir.c_str(), kind, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    ScaleResult r;
    if (read(fds[0], &r, sizeof r) != static_cast<ssize_t>(sizeof r))
        r = ScaleResult{};
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.peakKb = usage.ru_maxrss;
    return r;
}

// A full turn on the spot at the start, in god mode.
constexpr const char* spinScript = "1 +g\n121 left\n";

Script scriptFor(const Options& options, const std::string& kind)
{
    if (kind == "spin")
        return scriptOf(spinScript);
    if (kind == "sway")
        return scriptOf(swayScript());
    return loadScript(options.walk);
}

int64_t countLines(const fs::path& path)
{
    std::ifstream file(path);
    int64_t n = 0;
    for (std::string line; std::getline(file, line);)
        ++n;
    return n;
}

}   // namespace

// The child's side of inChild: start-up, the fastest of three resets, then
// five runs of the script at detail 1 and 2; the figures written raw to stdout.
int measureWorldHere(const Options& options, const char* dir, const std::string& kind)
{
    const Script script = scriptFor(options, kind);
    if (chdir(dir) != 0)
        return 1;
    startGame();
    ScaleResult r;
    double best = 1e300;
    for (int32_t round = 0; round < 3; ++round)
        best = std::min(best, timeNs([] { resetWorld(); }) / 1e6);
    r.resetMs = best;
    for (const int32_t detail : {1, 2}) {
        std::vector<double> runs;
        for (int32_t round = 0; round < 5; ++round)
            runs.push_back(frameNsOnce(script, detail));
        r.frameNs[detail - 1] = spreadOf(runs).median;
    }
    return write(1, &r, sizeof r) == static_cast<ssize_t>(sizeof r) ? 0 : 1;
}

void scalingSection(const Options& options, const fs::path& work)
{
    std::printf("\nScaling with walls (generated plans, a full turn on the spot at (50, 50))\n");
    std::printf("  %8s %8s %14s %14s %12s %14s %10s\n", "walls", "nodes", "d1 frame us", "d2 frame us",
                "reset ms", "reset us/node", "peak MB");
    for (const int64_t walls : {100, 1000, 10000, 100000}) {
        const fs::path dir = work / ("walls-" + std::to_string(walls));
        copyAssets(options.data, dir, false);
        std::ofstream(dir / "gegner.dat") << "1\n2\n40 80 100 160 0 0\n60 80 100 160 0 0\n";
        const std::string plan = (dir / "level.plan").string();
        if (!run("'" + options.bspc + "' --generate-plan " + std::to_string(walls) + " '" + plan + "'") ||
            !run("'" + options.bspc + "' '" + plan + "' -o '" + (dir / "test.bsp").string() + "'")) {
            std::printf("  %8" PRId64 "  skeleton-bspc failed\n", walls);
            continue;
        }
        const int64_t nodes = countLines(dir / "test.bsp");
        const ScaleResult r = inChild(dir, "spin");
        std::printf("  %8" PRId64 " %8" PRId64 " %14.1f %14.1f %12.2f %14.3f %10.1f\n", walls, nodes,
                    r.frameNs[0] / 1000, r.frameNs[1] / 1000, r.resetMs,
                    r.resetMs * 1000 / static_cast<double>(nodes), r.peakKb / 1024.0);
    }
    for (const bool massed : {false, true}) {
        std::printf(
            massed ? "\nScaling with robots massed in view (standing in the start room, the player swaying)\n"
                   : "\nScaling with robots spread through the level (on lanes along the walk)\n");
        std::printf("  %8s %14s %14s %12s %10s\n", "robots", "d1 frame us", "d2 frame us", "reset ms",
                    "peak MB");
        for (const int32_t robots : {1, 10, 100, 1000}) {
            const fs::path dir = work / ((massed ? "massed-" : "spread-") + std::to_string(robots));
            copyAssets(options.data, dir, true);
            if (massed)
                writeStandingField(dir / "gegner.dat", robots);
            else
                writeSpreadRobots(dir / "gegner.dat", robots);
            const ScaleResult r = inChild(dir, massed ? "sway" : "walk");
            std::printf("  %8d %14.1f %14.1f %12.2f %10.1f\n", robots, r.frameNs[0] / 1000,
                        r.frameNs[1] / 1000, r.resetMs, r.peakKb / 1024.0);
        }
    }
}
