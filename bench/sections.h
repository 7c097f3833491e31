// The benchmark's parts, one file each, and the options they share.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "script/script.h"

struct Options {
    std::string data = BENCH_DATA_DIR;
    std::string walk = BENCH_WALK_SCRIPT;
    std::string replay = BENCH_REPLAY;
    std::string bspc = BENCH_BSPC;
    std::string sourceDir = BENCH_SOURCE_DIR;
    std::string wallShot;   // where to save the full-screen wall frame, if anywhere
    std::string only;       // one section of the table, or all when empty
    std::string work;       // where the game folders go and stay, if anywhere
    int32_t pairs = 7;
    bool callgrind = true;
    bool scaling = true;
};

// Each prints its table; work is a scratch folder for the game folders it makes.
void stepsSection(const Options& options, const Script& walk, const std::filesystem::path& work);
void wallSection(const Options& options, const std::filesystem::path& work);
void crowdSection(const Options& options, const Script& walk, const std::filesystem::path& work);
void fieldSection(const Options& options, const std::filesystem::path& work);
void kernelSection(const Options& options);
void displaySection(const Options& options);
void scalingSection(const Options& options, const std::filesystem::path& work);
void toolSection(const Options& options, const std::filesystem::path& work);
void jumpSection(const Options& options);

// The child's side of the scaling rows: one world measured in a process of
// its own (`skeleton-bench --measure-world DIR KIND`).
int measureWorldHere(const Options& options, const char* dir, const std::string& kind);
