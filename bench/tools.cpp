// The tools' bounds as figures: the memory a long script takes in
// skeleton-replay before its first turn, and the time skeleton-bspc takes
// to refuse a plan no wall divides, as the plan doubles (n log n grows a
// little more than twice a doubling; walls times depth grew twentyfold).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "measure.h"
#include "sections.h"

namespace fs = std::filesystem;

namespace {

struct ChildRun {
    double ns = 0;
    long maxResidentKb = 0;
    int status = -1;
};

// Runs a shell command and reads its time and its peak memory.
ChildRun runChild(const std::string& command)
{
    ChildRun r;
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    rusage usage{};
    int status = 0;
    if (child < 0 || wait4(child, &status, 0, &usage) != child)
        return r;
    r.ns = nsBetween(start, Clock::now());
    r.maxResidentKb = usage.ru_maxrss;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

void writeRepeated(const fs::path& path, const std::string& unit, size_t bytes)
{
    std::ofstream out(path, std::ios::binary);
    for (size_t written = 0; written < bytes; written += unit.size())
        out << unit;
}

// A room around the start and, north of it, n walls in a row facing one way.
void writeRowPlan(const fs::path& path, int64_t n)
{
    std::ofstream out(path);
    out << "room\n 0 0 200 0 200 200 0 200\nwall left\n";
    for (int64_t i = 0; i <= n; ++i)
        out << ' ' << i << " 300\n";
}

void scriptMemory(const Options& options, const fs::path& work)
{
    std::printf("\nScript memory: skeleton-replay's peak before turn 1 (the script parsed, then refused by "
                "the clock)\n");
    std::printf("  %-34s %10s %12s %8s\n", "script", "file", "peak", "x file");
    const struct {
        const char* name;
        std::string unit;
    } scripts[] = {{"50 MB of \"1 up\" lines", "1 up\n"},
                   {"50 MB alternating \"1\" and \"1 up\"", "1\n1 up\n"}};
    for (const auto& s : scripts) {
        const fs::path path = work / "long-script.txt";
        writeRepeated(path, s.unit, 50'000'000);
        std::vector<double> peaks;
        for (int32_t i = 0; i < 3; ++i) {
            const ChildRun r = runChild("'" + options.replay + "' --data '" + options.data +
                                        "' --ms-per-turn 1000 '" + path.string() + "' 2>/dev/null");
            peaks.push_back(static_cast<double>(r.maxResidentKb) * 1024);
        }
        const Spread peak = spreadOf(peaks);
        const double size = static_cast<double>(fs::file_size(path));
        std::printf("  %-34s %7.0f MB %7.0f MB %7.1fx  [%.0f-%.0f MB over 3 runs]\n", s.name, size / 1e6,
                    peak.median / 1e6, peak.median / size, peak.low / 1e6, peak.high / 1e6);
        fs::remove(path);
    }
}

void degeneratePlans(const Options& options, const fs::path& work)
{
    std::printf("\nPlans no wall divides: skeleton-bspc refusing n walls in a row (tree deeper than the game "
                "reads)\n");
    std::printf("  %8s  %-26s %s\n", "walls", "time, median [lowest-highest]", "vs half the walls");
    double before = 0;
    for (const int64_t n : {12500, 25000, 50000, 100000, 200000}) {
        const fs::path plan = work / "row.plan";
        writeRowPlan(plan, n);
        std::vector<double> times;
        for (int32_t i = 0; i < options.pairs; ++i)
            times.push_back(
                runChild("'" + options.bspc + "' '" + plan.string() + "' -o /dev/null 2>/dev/null").ns);
        const Spread t = spreadOf(times);
        char growth[32] = "";
        if (before > 0)
            std::snprintf(growth, sizeof growth, "%.2fx", t.median / before);
        std::printf("  %8lld  %6.0f ms [%.0f-%.0f]%*s %s\n", static_cast<long long>(n), t.median / 1e6,
                    t.low / 1e6, t.high / 1e6, 8, "", growth);
        before = t.median;
        fs::remove(plan);
    }
}

}   // namespace

void toolSection(const Options& options, const fs::path& work)
{
    scriptMemory(options, work);
    degeneratePlans(options, work);
}
