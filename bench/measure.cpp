// Timing for the benchmark: medians with their spread and the A B A B pairs.
#include "measure.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

// Turns timed samples into medians, ratios and table text, and wraps the file reads and shell
// commands the sections need. Samples are doubles in nanoseconds; alternate collects them from two
// sides, spreadOf condenses them, and the show functions format the result. No state is kept
// between calls.
double nsBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::nano>(b - a).count();
}

Spread spreadOf(std::vector<double> values)
{
    Spread s;
    if (values.empty())
        return s;
    // Sorts the function's own copy, so the as and bs lists in PairResult keep their pair order.
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // An even count takes the mean of the middle two: 4, 1, 3, 2 gives 2.5.
    s.median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    s.low = values.front();
    s.high = values.back();
    return s;
}

Spread scaled(Spread s, double by)
{
    // `by` must be positive; a negative value would swap low and high.
    return {s.median / by, s.low / by, s.high / by};
}

PairResult alternate(int32_t pairs, const std::function<double()>& a, const std::function<double()>& b)
{
    PairResult r;
    std::vector<double> ratios;
    for (int32_t i = 0; i < pairs; ++i) {
        const double na = a();
        const double nb = b();
        r.as.push_back(na);
        r.bs.push_back(nb);
        // Divided pair by pair, not median by median: 10/5 and 30/10 give 2 and 3, so a median
        // ratio of 2.5.
        ratios.push_back(na / nb);
    }
    r.a = spreadOf(r.as);
    r.b = spreadOf(r.bs);
    r.ratio = spreadOf(ratios);
    return r;
}

std::string showRatio(const Spread& r)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2fx [%.2f-%.2f]", r.median, r.low, r.high);
    return text;
}

std::string showUs(const Spread& s)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.1f us [%.1f-%.1f]", s.median / 1000, s.low / 1000, s.high / 1000);
    return text;
}

std::string showMillions(double count)
{
    // Negative counts mean not measured, like the -1 defaults of InstructionCount.
    if (count < 0)
        return "n/a";
    char text[32];
    std::snprintf(text, sizeof text, "%.3fM", count / 1e6);
    return text;
}

std::string verdict(bool measured, bool met)
{
    return !measured ? "n/a" : met ? "met" : "MISSED";
}

std::string readText(const std::string& path)
{
    // A file that cannot be opened yields an empty string, with no error reported.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool run(const std::string& command)
{
    // The redirection binds to the last command only, so pass a single command.
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string outputOf(const std::string& command)
{
    std::string text;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return text;
    char buffer[4096];
    // Lines longer than the buffer arrive in pieces and are joined again here.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        text += buffer;
    // The exit status is dropped, so a failed command looks like one that printed little or
    // nothing.
    pclose(pipe);
    return text;
}
