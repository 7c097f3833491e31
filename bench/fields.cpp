// Crowds on an open field, where walls cost little: how the frame grows from
// 10 robots to 100, 1000 and 4096 standing on a grid, scattered at random and
// on patrol, at detail 1 and 2, with the cost of each added robot; and the
// hall's 10-robot frame against the walk's.
#include <cstdio>
#include <fstream>
#include <unistd.h>

#include "folders.h"
#include "gamerun.h"
#include "render/lastpainter.h"
#include "sections.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t fewRobots = 10;
// Must stay in ascending order: printGrowth compares the sizes above 1000 with the 1000 row met
// before them, and takes the last size as the end of a group. 1000 itself must stay in the list
// for the goals to be judged.
constexpr int32_t crowdSizes[] = {100, 1000, 4096};
constexpr FieldKind kinds[] = {FieldKind::grid, FieldKind::scattered, FieldKind::patrol};

// The goals: 1000 robots at most 4 times the frame of 10, each added robot
// at most 0.12 us a frame, no robot dearer at 4096 than at 1000; the hall's
// frame of 10 robots under half the walk's.
constexpr double crowdGoal = 4.0;
// In nanoseconds, as the measurements are, while the table prints it as 0.12 us.
constexpr double perRobotGoalNs = 120;
constexpr double hallGoal = 0.5;

// The one place that names a field's folder, for example hall-grid-1000. fieldSection creates the
// folders, and the measuring functions find them again through the same name.
fs::path fieldDir(const fs::path& work, FieldKind kind, int32_t count)
{
    return work / (std::string("hall-") + fieldKindName(kind) + "-" + std::to_string(count));
}

// One kind of field at one detail and one crowd size, with its own runs of the 10-robot field
// beside it.
struct GrowthRow {
    FieldKind kind = FieldKind::grid;
    int32_t detail = 0;
    int32_t count = 0;
    PairResult pairs;    // count robots against 10
    Spread perRobotNs;   // (frame - frame of 10) / (count - 10), pair by pair
};

// The folder is copied into the callable but the script is held by reference, so the script must
// outlive the returned function. Passing a temporary script would leave it dangling.
std::function<double()> runIn(const fs::path& dir, const Script& script, int32_t detail)
{
    return [dir, &script, detail] { return frameNsIn(dir.string(), script, detail); };
}

// Compares a crowd with 10 robots of the same kind at the same detail, so the difference comes
// from the number of robots and not from how they are placed or move.
GrowthRow measureGrowth(const fs::path& work, FieldKind kind, int32_t detail, int32_t count,
                        const Script& script, int32_t pairs)
{
    GrowthRow row;
    row.kind = kind;
    row.detail = detail;
    row.count = count;
    const auto many = runIn(fieldDir(work, kind, count), script, detail);
    many();   // warm
    row.pairs = alternate(pairs, many, runIn(fieldDir(work, kind, fewRobots), script, detail));
    std::vector<double> perRobot;
    // Run i of one side is set against run i of the other, which gives a spread as well as a
    // median. With 135000 ns for 1000 robots and 36000 ns for 10, the difference of 99000 over 990
    // added robots is 100 ns each.
    for (size_t i = 0; i < row.pairs.as.size(); ++i)
        perRobot.push_back((row.pairs.as[i] - row.pairs.bs[i]) / (count - fewRobots));
    row.perRobotNs = spreadOf(perRobot);
    return row;
}

// Takes nanoseconds and prints microseconds with three decimals, so 100 ns shows as 0.100 us and
// small differences between robots remain visible.
std::string showNs(const Spread& s)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f us [%.3f-%.3f]", s.median / 1000, s.low / 1000, s.high / 1000);
    return text;
}

// What the painting does with the robots of a run, per frame.
struct Visibility {
    double painted = 0;   // robots whose faces were worked out
    double hidden = 0;    // robots wholly hidden by those painted after them
};

// The painter's counters are global running totals, so they are copied before one run of the
// script and subtracted afterwards. The run's time is ignored. Dividing by a double keeps the
// fractions.
Visibility visibilityIn(const fs::path& dir, const Script& script, int32_t detail)
{
    const LastPainterCounts before = lastPainterCounts;
    frameNsIn(dir.string(), script, detail);
    const double frames = framesOf(script);
    return {(lastPainterCounts.robotsPainted - before.robotsPainted) / frames,
            (lastPainterCounts.robotsSkipped - before.robotsSkipped) / frames};
}

// Relies on the order in which fieldSection fills the rows: by kind, then detail, then rising
// count. It also runs the game again for the visibility lines, so the field folders must still
// exist.
void printGrowth(const std::vector<GrowthRow>& rows, const fs::path& work, const Script& script)
{
    std::printf("\n  %-9s %-6s %-6s %-24s %-24s %-18s %-10s %-26s %s\n", "robots", "detail", "count", "frame",
                "10 robots", "count / 10", "goal", "per added robot", "goal");
    // Points into rows, which do not change here. Each 1000 row replaces it, so a 4096 row is
    // compared with the 1000 row of its own kind and detail.
    const GrowthRow* thousand = nullptr;
    for (const GrowthRow& r : rows) {
        std::string ratioGoal = "", robotGoal = "";
        // The fixed goals apply at 1000 robots; rows of 100 leave both goal columns empty.
        if (r.count == 1000) {
            thousand = &r;
            ratioGoal = "<= 4x " + verdict(true, r.pairs.ratio.median <= crowdGoal);
            robotGoal = "<= 0.12 " + verdict(true, r.perRobotNs.median <= perRobotGoalNs);
        } else if (r.count > 1000 && thousand != nullptr) {
            // Growth counts as linear when the median cost of an added robot is no higher than it
            // was at 1000. 95 ns after 100 ns passes, and 105 ns does not.
            robotGoal = "linear " + verdict(true, r.perRobotNs.median <= thousand->perRobotNs.median);
        }
        std::printf("  %-9s %-6d %-6d %-24s %-24s %-18s %-10s %-26s %s\n", fieldKindName(r.kind), r.detail,
                    r.count, showUs(r.pairs.a).c_str(), showUs(r.pairs.b).c_str(),
                    showRatio(r.pairs.ratio).c_str(), ratioGoal.c_str(), showNs(r.perRobotNs).c_str(),
                    robotGoal.c_str());
        // The largest size closes a group, so the visibility line appears once for each kind and
        // detail, though it describes the field of 1000.
        if (r.count == crowdSizes[std::size(crowdSizes) - 1]) {
            const Visibility v = visibilityIn(fieldDir(work, r.kind, 1000), script, r.detail);
            std::printf(
                "  %-9s at 1000 robots, per frame: %.0f painted, %.0f wholly hidden behind later ones\n", "",
                v.painted, v.hidden);
        }
    }
}

// The hall's frame of 10 robots against the walk's frame of 10 on lanes.
void printHallAgainstWalk(const Options& options, const fs::path& work, const Script& turn)
{
    const fs::path walkDir = work / "walk-10";
    // Brings the classic level along with its own robot file, which the next line overwrites with
    // 10 robots on lanes.
    copyAssets(options.data, walkDir, true);
    writeSpreadRobots(walkDir / "gegner.dat", fewRobots);
    const Script walk = loadScript(options.walk);
    std::printf("  %-6s %-24s %-24s %-18s %s\n", "detail", "hall, 10 on the grid", "walk, 10 on lanes",
                "hall / walk", "goal");
    for (const int32_t detail : {1, 2}) {
        // Each side has its own script: the hall is played with the turn on the spot, the classic
        // level with the walk. The ratio therefore compares two whole scenes.
        const PairResult r =
            alternate(options.pairs, runIn(fieldDir(work, FieldKind::grid, fewRobots), turn, detail),
                      runIn(walkDir, walk, detail));
        std::printf("  %-6d %-24s %-24s %-18s < 0.5x %s\n", detail, showUs(r.a).c_str(), showUs(r.b).c_str(),
                    showRatio(r.ratio).c_str(), verdict(true, r.ratio.median < hallGoal).c_str());
    }
}

// Where the time of the 1000-robot frame goes, step by step, beside the
// 10-robot frame: medians of five runs of each, in turn.
void printSteps(const fs::path& work, const Script& script)
{
    std::printf("\n  the frame's steps on the grid, detail 2, us per frame (medians of 5 runs)\n");
    std::printf("  %-20s %12s %12s\n", "", "1000 robots", "10 robots");
    // Indexed by side, then step. Side 0 is the crowd and side 1 the 10 robots; slot 0 holds the
    // clear, so step i of the frame sits in slot i + 1.
    std::vector<double> steps[2][runningFrameStepCount + 1];
    // The sides take turns within each round, so a slow drift of the machine affects both alike.
    for (int32_t run = 0; run < 5; ++run)
        for (int32_t side = 0; side < 2; ++side) {
            const fs::path dir = fieldDir(work, FieldKind::grid, side == 0 ? 1000 : fewRobots);
            if (chdir(dir.c_str()) != 0)
                return;
            // Fresh for each run, and filled by the frames of the script through the captured
            // reference.
            StepTimes t;
            walkScript(script, 2, [&t] { drawFrameBySteps(t); });
            const double frames = static_cast<double>(t.frames);
            steps[side][0].push_back(t.clearNs / frames);
            for (int32_t i = 0; i < runningFrameStepCount; ++i)
                steps[side][i + 1].push_back(t.ns[i] / frames);
        }
    // Slot 0 has no entry in runningFrameSteps, hence the s - 1 for the names. The division turns
    // nanoseconds into microseconds.
    for (int32_t s = 0; s <= runningFrameStepCount; ++s)
        std::printf("  %-20s %12.1f %12.1f\n", s == 0 ? "clear" : runningFrameSteps[s - 1].name,
                    spreadOf(steps[0][s]).median / 1000, spreadOf(steps[1][s]).median / 1000);
}

// Instructions per added robot and frame: 1000 robots against 10, detail 2.
void printInstructions(const Options& options, const fs::path& work)
{
    const fs::path script = work / "turn-callgrind.txt";
    const Script turn = scriptOf(turnScript());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before callgrindPerFrame is given its path.
    std::ofstream(script) << scriptText(turn, turn.totalTurns - 1, detailPresses(2));
    std::printf("\n  instructions per frame, detail 2 (callgrind, without the clear):\n");
    for (const FieldKind kind : kinds) {
        InstructionCount counts[2];
        int32_t k = 0;
        // The order matters below: counts[0] is the crowd and counts[1] the 10 robots.
        for (const int32_t count : {1000, fewRobots})
            counts[k++] =
                callgrindPerFrame(options.replay, fieldDir(work, kind, count).string(), script.string(),
                                  turn.totalTurns, (work / "field-callgrind.out").string());
        // Both counts must be above zero, or the difference would mean nothing and "n/a" is
        // printed. As an example, 5950000 against 1000000 instructions over 990 added robots gives
        // 5000.
        const bool measured = counts[0].perFrame > 0 && counts[1].perFrame > 0;
        std::printf("  %-9s 1000 robots %s, 10 robots %s, per added robot %s\n", fieldKindName(kind),
                    showMillions(counts[0].perFrame).c_str(), showMillions(counts[1].perFrame).c_str(),
                    measured ? std::to_string(static_cast<int64_t>((counts[0].perFrame - counts[1].perFrame) /
                                                                   (1000 - fewRobots)))
                                   .c_str()
                             : "n/a");
    }
}

}   // namespace

void fieldSection(const Options& options, const fs::path& work)
{
    // Builds all twelve folders before anything is measured, because the later steps share them.
    // One failed compile ends the section, as no row could be measured without its hall.
    for (const FieldKind kind : kinds)
        for (const int32_t count : {fewRobots, 100, 1000, 4096}) {
            const fs::path dir = fieldDir(work, kind, count);
            if (!makeHall(options.data, options.bspc, dir)) {
                std::printf("\nOpen field: skeleton-bspc could not compile the hall\n");
                return;
            }
            // makeHall copies the assets without a robot file, so the field's robots are written
            // here.
            writeField(dir / "gegner.dat", kind, count);
        }
    // Kept in a variable until the end of the section, because the callables from runIn refer to
    // it.
    const Script turn = scriptOf(turnScript());
    std::printf(
        "\nOpen field: a hall of four walls 500 from the start, robots in the square of 400 round the\n");
    std::printf("player but its middle 80, two full turns on the spot (%.0f frames); %d A B pairs of whole\n",
                framesOf(turn), options.pairs);
    std::printf(
        "runs, median [lowest-highest]; grid and scattered robots stand, patrol ones pace 20 units\n");
    printHallAgainstWalk(options, work, turn);
    // Three kinds, two details and three sizes make 18 rows, and this nesting is the order
    // printGrowth depends on.
    std::vector<GrowthRow> rows;
    for (const FieldKind kind : kinds)
        for (const int32_t detail : {1, 2})
            for (const int32_t count : crowdSizes)
                rows.push_back(measureGrowth(work, kind, detail, count, turn, options.pairs));
    printGrowth(rows, work, turn);
    printSteps(work, turn);
    // Valgrind is tried only when the option asks for it, and the instruction counts are left out
    // if that command fails.
    if (options.callgrind && run("valgrind --version"))
        printInstructions(options, work);
}
