// Timing for the benchmark: nanosecond clocks, medians with their spread,
// and the A B A B pairs behind every ratio.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

double nsBetween(Clock::time_point a, Clock::time_point b);

template <typename Body>
double timeNs(Body body)
{
    const Clock::time_point start = Clock::now();
    body();
    return nsBetween(start, Clock::now());
}

// Keeps the compiler from dropping work whose result nobody reads.
template <typename T>
void keep(const T& value)
{
    asm volatile("" : : "g"(&value) : "memory");
}

struct Spread {
    double median = 0, low = 0, high = 0;
};

Spread spreadOf(std::vector<double> values);
// The spread of each value divided by `by`.
Spread scaled(Spread s, double by);

struct PairResult {
    Spread a, b, ratio;           // the two sides, and a / b pair by pair
    std::vector<double> as, bs;   // each side's figures, pair by pair
};

// Runs a() and b() alternately, `pairs` times each; both return nanoseconds.
PairResult alternate(int32_t pairs, const std::function<double()>& a, const std::function<double()>& b);

// "2.90x [2.83-2.94]", "95.1 us [94.0-97.2]", "12.3M".
std::string showRatio(const Spread& r);
std::string showUs(const Spread& s);
std::string showMillions(double count);

// Whether a figure meets its goal: "met", "MISSED", or "n/a" without one.
std::string verdict(bool measured, bool met);

std::string readText(const std::string& path);
// Runs a shell command with its output thrown away; true when it succeeded.
bool run(const std::string& command);
// Everything a shell command writes to its standard output.
std::string outputOf(const std::string& command);
