// splitmix64: a small, fast, well-mixed sequence of numbers from a seed. The
// tools that must give the same result on every run (the level compiler's
// sampling, the bot's dice) draw from it.
#pragma once
#include <cstdint>

struct SplitMix64 {
    uint64_t state;

    uint64_t next()
    {
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // 0 … n−1, for n ≥ 1.
    int32_t below(int32_t n) { return static_cast<int32_t>(next() % static_cast<uint64_t>(n)); }
};
