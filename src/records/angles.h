// Headings and the angle constants the per-heading tables are made from.
#pragma once
#include <cstdint>

constexpr int32_t headingCount = 361;   // headings 0..360, each 1/361 of a turn

// The view angle factor -1/180.5 and a quarter turn written to ten places:
// heading h looks at the angle h * headingFactor * pi.
constexpr double headingFactor = -0.00554016620498615;
constexpr double quarterPi = 0.7853981635;
constexpr double pi = 3.141592653589793;
