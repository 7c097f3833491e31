// Crowds on the classic level: 1000 robots against 10, spread along the walk
// and massed in view of a player swaying in the start room.
#include <cstdio>

#include "folders.h"
#include "gamerun.h"
#include "sections.h"

namespace fs = std::filesystem;

namespace {

// On the walk, 1000 robots cost at most twice the frame of 10.
constexpr double walkGoal = 2.0;

// Holds one scene at one detail. onTheWalk later decides whether the row is judged against
// walkGoal or just shown.
struct CrowdRow {
    std::string scene;
    int32_t detail = 0;
    bool onTheWalk = false;
    PairResult many;   // 1000 robots against 10
};

CrowdRow measureCrowd(const std::string& scene, bool onTheWalk, const Script& script, int32_t detail,
                      const fs::path& manyDir, const fs::path& fewDir, int32_t pairs)
{
    CrowdRow row;
    row.scene = scene;
    row.detail = detail;
    row.onTheWalk = onTheWalk;
    // Builds the callable that alternate runs. The folder is captured by value, while the script
    // is held by reference and must outlive every call, which it does because the calls end inside
    // this function.
    const auto side = [&script, detail](const fs::path& dir) {
        return [&script, detail, dir] { return frameNsIn(dir.string(), script, detail); };
    };
    side(manyDir)();   // warm
    row.many = alternate(pairs, side(manyDir), side(fewDir));
    return row;
}

void printCrowds(const std::vector<CrowdRow>& rows, int32_t pairs)
{
    std::printf("\nCrowds: 1000 robots against 10 on the classic level (%d A B pairs of whole runs)\n",
                pairs);
    std::printf("  %-42s %-6s %-24s %-24s %-18s %s\n", "scene", "detail", "1000 robots", "10 robots",
                "1000 / 10", "goal");
    for (const CrowdRow& r : rows) {
        // The median of the ratio decides, and the limit itself passes: 2.0 meets the goal, 2.1
        // misses it. The massed field gets a dash because it has no goal.
        const std::string goal =
            r.onTheWalk ? "<= 2x " + verdict(true, r.many.ratio.median <= walkGoal) : "-";
        std::printf("  %-42s %-6d %-24s %-24s %-18s %s\n", r.scene.c_str(), r.detail,
                    showUs(r.many.a).c_str(), showUs(r.many.b).c_str(), showRatio(r.many.ratio).c_str(),
                    goal.c_str());
    }
}

}   // namespace

void crowdSection(const Options& options, const Script& walk, const fs::path& work)
{
    std::vector<CrowdRow> crowds;
    struct CrowdScene {
        const char* name;
        bool massed;
    };
    // The massed flag picks the folder prefix, the robot file and the script together, so a
    // scene's robots and its player's movement stay matched.
    for (const CrowdScene scene : {CrowdScene{"walk, robots spread through the level", false},
                                   CrowdScene{"field of robots standing in view, swaying", true}}) {
        const fs::path many = work / (std::string(scene.massed ? "field" : "lanes") + "-1000");
        const fs::path few = work / (std::string(scene.massed ? "field" : "lanes") + "-10");
        for (const auto& [dir, count] : {std::pair{many, 1000}, std::pair{few, 10}}) {
            // Passing true also copies the level's own gegner.dat, so this has to come before the
            // writers below, which replace that file with the wanted number of robots.
            copyAssets(options.data, dir, true);
            if (scene.massed)
                writeStandingField(dir / "gegner.dat", count);
            else
                writeSpreadRobots(dir / "gegner.dat", count);
        }
        const Script script = scene.massed ? scriptOf(swayScript()) : walk;
        // Both details run in the same pair of folders, so just the detail differs between a
        // scene's two rows.
        for (const int32_t detail : {1, 2})
            crowds.push_back(
                measureCrowd(scene.name, !scene.massed, script, detail, many, few, options.pairs));
    }
    printCrowds(crowds, options.pairs);
}
