// The walk on the classic level, frame step by frame step, at detail 1, 2
// and 4, with callgrind's instruction counts per frame.
#include <cstdio>
#include <fstream>

#include "gamerun.h"
#include "sections.h"

namespace fs = std::filesystem;

namespace {

// Plays the walk at detail 1, 2 and 4 and prints one table column for each. Every run walks the
// script twice, first with drawFrame whole, then with drawFrameBySteps, so the step times come
// from other frames than the total they are shown under. One DetailRow per detail carries the
// results: measureDetail fills the times and the pixel check, countInstructions may add the counts
// later, and printSteps reads the finished rows.
struct DetailRow {
    int32_t detail = 0;
    Spread frameNs;                                          // drawFrame, per frame
    std::vector<double> stepNs[runningFrameStepCount + 1];   // [0] the clear, then the steps; per run
    bool samePixels = false;
    InstructionCount instructions;
};

DetailRow measureDetail(const Script& walk, int32_t detail, int32_t runs)
{
    DetailRow row;
    row.detail = detail;
    std::vector<uint64_t> real, staged;
    std::vector<double> frames;
    for (int32_t run = 0; run < runs; ++run) {
        // The first run compares the pixels; the others only time.
        frames.push_back(walkScript(
                             walk, detail, [] { drawFrame(); }, run == 0 ? &real : nullptr) /
                         framesOf(walk));
        // Fresh for each run: its sums are divided by its own frame count, so every run gives one
        // sample per step.
        StepTimes t;
        walkScript(
            walk, detail, [&t] { drawFrameBySteps(t); }, run == 0 ? &staged : nullptr);
        row.stepNs[0].push_back(t.clearNs / static_cast<double>(t.frames));
        // Slot 0 is the clear, so step i goes to slot i + 1; printSteps goes back with s - 1 to
        // find the name.
        for (int32_t i = 0; i < runningFrameStepCount; ++i)
            row.stepNs[i + 1].push_back(t.ns[i] / static_cast<double>(t.frames));
    }
    row.frameNs = spreadOf(frames);
    row.samePixels = staged == real;
    return row;
}

// The first 200 turns of the walk under callgrind.
void countInstructions(const Options& options, DetailRow& row, const fs::path& work)
{
    const std::string tag = std::to_string(row.detail);
    const fs::path script = work / ("callgrind-" + tag + ".txt");
    constexpr int64_t turns = 200;
    // The unnamed stream closes at the end of this statement, so the script is written out before
    // callgrindPerFrame gets its path.
    std::ofstream(script) << scriptText(loadScript(options.walk), turns - 1, detailPresses(row.detail));
    row.instructions = callgrindPerFrame(options.replay, options.data, script.string(), turns,
                                         (work / ("callgrind-" + tag + ".out")).string());
}

void printSteps(const std::vector<DetailRow>& rows, const Script& walk)
{
    std::printf("Frame cost on the classic level along the walk (%s, %.0f frames),\n", BENCH_WALK_NAME,
                framesOf(walk));
    // Needs at least one row; slot 0 holds one sample per run, so its size is the number of runs.
    std::printf("the game's own frame steps; medians of %zu runs, us per frame\n",
                rows.front().stepNs[0].size());
    std::printf("  %-24s", "");
    for (const DetailRow& r : rows)
        std::printf("  %-22s", ("detail " + std::to_string(r.detail)).c_str());
    std::printf("\n  %-24s", "drawFrame");
    for (const DetailRow& r : rows)
        std::printf("  %-22s", showUs(r.frameNs).c_str());
    // Each step's median is taken on its own, so the column need not add up to the drawFrame
    // median. Indent 4 plus width 22 matches the other rows' 2 plus 24.
    for (int32_t s = 0; s <= runningFrameStepCount; ++s) {
        std::printf("\n    %-22s", s == 0 ? "clear" : runningFrameSteps[s - 1].name);
        for (const DetailRow& r : rows)
            std::printf("  %-22.1f", spreadOf(r.stepNs[s]).median / 1000);
    }
    std::printf("\n  %-24s", "same pixels by steps");
    for (const DetailRow& r : rows)
        std::printf("  %-22s", r.samePixels ? "yes" : "NO");
    std::printf("\n  %-24s", "instructions/frame");
    for (const DetailRow& r : rows)
        std::printf("  %-22s", showMillions(r.instructions.perFrame).c_str());
    std::printf("\n  %-24s", "  and the clear apart");
    for (const DetailRow& r : rows)
        std::printf("  %-22s", showMillions(r.instructions.clearPerFrame).c_str());
    std::printf(
        "\n  (valgrind counts the clear's memset byte by byte: its count says nothing of its cost)\n");
}

}   // namespace

void stepsSection(const Options& options, const Script& walk, const fs::path& work)
{
    std::vector<DetailRow> rows;
    for (const int32_t detail : {1, 2, 4})
        rows.push_back(measureDetail(walk, detail, 5));
    // Valgrind is only tried when callgrind was asked for; without it the rows keep their default
    // counts and are still printed.
    if (options.callgrind && run("valgrind --version"))
        for (DetailRow& row : rows)
            countInstructions(options, row, work);
    printSteps(rows, walk);
}
