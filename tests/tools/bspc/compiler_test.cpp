// skeleton-bspc: small plans compiled, checked exactly and read back by the game's reader; refused plans.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>

#include "compile.h"
#include "generate.h"
#include "levelcheck.h"
#include "plan.h"
#include "rings.h"
#include "support/casename.h"
#include "support/scratch.h"
#include "tree.h"

namespace {

using fixture::operator<<;   // cases print as their names

// One plan carried through the steps, with the intermediate results kept so a test can compare the
// file text with the plan and tree it came from.
struct Compiled {
    Plan plan;
    Tree tree;
    std::string text;   // test.bsp
};

// Compiles a plan that is meant to be good. It returns a value, so the fatal ASSERT macros, which
// need a void function, cannot be used: after a failed EXPECT the remaining steps still run and
// the caller gets whatever was filled in. The start position is not checked here, so a plan with
// no room round (50, 50), such as a single wall, compiles too.
Compiled compile(const std::string& planText)
{
    Compiled c;
    std::string error;
    EXPECT_TRUE(parsePlan(planText, "t.plan", &c.plan, &error)) << error;
    EXPECT_TRUE(buildTree(c.plan.walls, BuildOptions{}, "t.plan", &c.tree, &error)) << error;
    c.text = writeTree(c.tree);
    return c;
}

// Returns the message of the first step that refuses the plan, or "" when both accept it. The &&
// keeps buildTree away from a plan that did not parse, so the error is the parser's in that case.
std::string refusal(const std::string& planText)
{
    Plan plan;
    Tree tree;
    std::string error;
    if (parsePlan(planText, "t.plan", &plan, &error) &&
        buildTree(plan.walls, BuildOptions{}, "t.plan", &tree, &error))
        return "";
    return error;
}

// Total length of wall per line and facing: splitting must neither lose nor add wall.
std::map<std::array<double, 3>, double> lengthByLine(const std::vector<LevelWall>& walls)
{
    std::map<std::array<double, 3>, double> lengths;
    // The key is the unit normal and the line's distance from the origin along it, so the two
    // faces of one line count apart. In a room from 0 to 100 the bottom wall has normal (0, 1) and
    // offset 0, the top wall (0, -1) and -100. Rounding to whole numbers after scaling lets pieces
    // of one wall share a key although their floating-point values may differ in the last digits.
    for (const LevelWall& w : walls) {
        const double offset = w.nx * w.x1 + w.ny * w.y1;
        const std::array<double, 3> key{std::round(w.nx * 1e9), std::round(w.ny * 1e9),
                                        std::round(offset * 1e6)};
        lengths[key] += std::hypot(static_cast<double>(w.x2 - w.x1), static_cast<double>(w.y2 - w.y1));
    }
    return lengths;
}

// A row of the table below. The wall count is taken before any splitting. A false needsSplits does
// not demand zero splits; it only leaves their number unchecked.
struct SmallPlan {
    const char* name;
    const char* text;
    size_t walls;   // walls in the plan
    bool needsSplits;
};

// SplitsLandOnIntegerPointsWithContinuousTexture takes entry 4 by its index, so a row added or
// moved before it would change what that test compiles.
const SmallPlan smallPlans[] = {
    {"one wall", "wall right\n 0 0 100 0\n", 1, false},
    {"square room", "room\n 0 0\n 100 0\n 100 100\n 0 100\n", 4, false},
    {"square room written clockwise", "room\n 0 0\n 0 100\n 100 100\n 100 0\n", 4, false},
    {"room with a pillar", "room\n 0 0 200 0 200 200 0 200\npillar\n 80 80 120 80 120 120 80 120\n", 8,
     false},
    {"room with two pillars whose lines cross each other",
     "room\n 0 0 300 0 300 300 0 300\n"
     "pillar\n 40 40 260 40 260 60 40 60\n"
     "pillar\n 40 100 60 100 60 260 40 260\n"
     "pillar\n 100 100 120 100 120 120 100 120\n"
     "wall left\n 150 80 280 210\n",
     17, true},
    // The pillar's sides x = 35 and x = 45 would meet the slanted wall between
    // its integer points (every second x), so they must not cut it.
    {"slanted wall that some lines meet between integer points",
     "room\n 0 0 100 0 100 100 0 100\nwall left\n 10 10 70 40\npillar\n 35 60 45 60 45 70 35 70\n", 9, false},
    {"octagon with a diamond",
     "room\n 0 40 40 0 80 0 120 40 120 80 80 120 40 120 0 80\n"
     "pillar\n 60 50 70 60 60 70 50 60\n",
     12, false},
};

class SmallPlans : public ::testing::TestWithParam<SmallPlan> {};

// Checks the tree in two ways: its counts against the plan, then the written text after the game's
// reader has turned it back into nodes. The second half works only on what was read, so a mistake
// in the writer shows as well as one in the builder.
TEST_P(SmallPlans, CompileToAnExactTreeTheGameReads)
{
    const SmallPlan& p = GetParam();
    const Compiled c = compile(p.text);
    ASSERT_EQ(c.plan.walls.size(), p.walls);
    // A split replaces one wall by two pieces, so each one adds exactly one node to the plan's
    // count.
    EXPECT_EQ(c.tree.nodes.size(), p.walls + c.tree.splits);
    if (p.needsSplits) {
        EXPECT_GT(c.tree.splits, 0);
    }
    // 2k + 1 lines for k nodes.
    EXPECT_EQ(std::count(c.text.begin(), c.text.end(), '\n'), static_cast<long>(2 * c.tree.nodes.size() + 1));

    BspNode* root = nullptr;
    std::string error;
    ASSERT_TRUE(readLevelText(c.text, &root, &error)) << error;
    EXPECT_EQ(checkPartition(root), "");
    // The depth is measured again on the tree as read, so the child links must have survived the
    // text form, not just the walls.
    EXPECT_EQ(treeDepth(root), c.tree.depth);
    const std::vector<LevelWall> walls = levelWalls(root);
    EXPECT_EQ(walls.size(), c.tree.nodes.size());
    // A texture of 500 texels covers 35 units, about 14.2857 texels a unit. The tolerance is wider
    // than for the normals because the file holds u to four decimals only.
    for (const LevelWall& w : walls) {
        const double ex = static_cast<double>(w.x2 - w.x1), ey = static_cast<double>(w.y2 - w.y1);
        const double length = std::hypot(ex, ey);
        EXPECT_NEAR(w.nx * ex + w.ny * ey, 0.0, 1e-9) << "normal perpendicular";
        EXPECT_NEAR((w.u2 - w.u1) / length, 500.0 / 35.0, 1e-3) << "square texels";
    }
    // The plan keeps integer normals such as (-1, 2), while the walls read from the level have
    // unit normals. Dividing by the length makes the two lists give the same keys in lengthByLine.
    std::vector<LevelWall> original;
    for (const Wall& w : c.plan.walls) {
        const double l = std::hypot(static_cast<double>(w.nx), static_cast<double>(w.ny));
        original.push_back({w.x1, w.y1, w.x2, w.y2, w.nx / l, w.ny / l, w.u1, w.u2});
    }
    // Equal sizes, and every line of the plan found among the lines read, together mean that the
    // two sets of lines are the same. A missing line makes at() throw, which also fails the test.
    const auto before = lengthByLine(original), after = lengthByLine(walls);
    ASSERT_EQ(before.size(), after.size());
    for (const auto& [line, length] : before)
        EXPECT_NEAR(after.at(line), length, 1e-6);
    freeBspTree(root);
}

INSTANTIATE_TEST_SUITE_P(Plans, SmallPlans, ::testing::ValuesIn(smallPlans), fixture::CaseName());

TEST(Compiler, OneWallIsThreeLines)
{
    // The comment after the keyword must be skipped. The 100 units give 100 * 500 / 35 = 1428.5714
    // texels, and the two N lines are the wall's empty children, which is why k nodes take 2k + 1
    // lines.
    const Compiled c = compile("wall right  # facing south\n 0 0\n 100 0\n");
    EXPECT_EQ(c.text, "0 0 100 0 0 -1 0.0000 1428.5714\nN\nN\n");
}

// Rooms face inward and pillars outward however they are written; open
// walls face the side they name.
TEST(Compiler, WallsFaceTheWayThePlanSays)
{
    struct Case {
        const char* text;
        Wall expected;   // one wall of the plan: end points left to right seen from the front, normal
    };
    // Going from the first end point to the second, the normal points to the right. For "wall
    // left" from (0, 0) to (60, 30) the left-hand normal is (-30, 60), reduced by 30 to (-1, 2),
    // and the end points are swapped to keep that rule.
    const Case cases[] = {
        {"room\n 0 0 100 0 100 100 0 100\n", {100, 0, 0, 0, 0, 1}},   // a room's bottom faces up
        {"room\n 0 0 0 100 100 100 100 0\n", {100, 0, 0, 0, 0, 1}},
        {"pillar\n 0 0 100 0 100 100 0 100\n", {0, 0, 100, 0, 0, -1}},   // a pillar's bottom faces down
        {"pillar\n 0 0 0 100 100 100 100 0\n", {0, 0, 100, 0, 0, -1}},
        {"wall left\n 0 0 100 0\n", {100, 0, 0, 0, 0, 1}},   // walking east, left is north
        {"wall right\n 0 0 100 0\n", {0, 0, 100, 0, 0, -1}},
        {"wall left\n 0 0 60 30\n", {60, 30, 0, 0, -1, 2}},   // normals reduced by their gcd
    };
    for (const Case& k : cases) {
        Plan plan;
        std::string error;
        ASSERT_TRUE(parsePlan(k.text, "t.plan", &plan, &error)) << error;
        const Wall& e = k.expected;
        // Exactly one wall may match: none means a wrong facing or end point order, two a
        // duplicated wall. The texture coordinates of the expected wall are not compared.
        int found = 0;
        for (const Wall& w : plan.walls)
            found +=
                w.x1 == e.x1 && w.y1 == e.y1 && w.x2 == e.x2 && w.y2 == e.y2 && w.nx == e.nx && w.ny == e.ny;
        EXPECT_EQ(found, 1) << k.text;
    }
}

TEST(Compiler, TextureRunsOnAlongPolylinesWithScaleAndOffset)
{
    Plan plan;
    std::string error;
    // The offset is added once and is not scaled. The second wall is 70 units long, 1000 texels
    // doubled to 2000, so it runs from 1100 to 3100.
    ASSERT_TRUE(parsePlan("wall right scale=2 offset=100\n 0 0 35 0 35 70\n", "t.plan", &plan, &error))
        << error;
    ASSERT_EQ(plan.walls.size(), 2u);
    EXPECT_DOUBLE_EQ(plan.walls[0].u1, 100.0);
    EXPECT_DOUBLE_EQ(plan.walls[0].u2, 100.0 + 1000.0);   // 35 units = 500 texels, doubled
    EXPECT_DOUBLE_EQ(plan.walls[1].u1, plan.walls[0].u2);
    EXPECT_DOUBLE_EQ(plan.walls[1].u2, 100.0 + 3000.0);
}

// A split keeps u continuous and lands on an integer point of the wall.
TEST(Compiler, SplitsLandOnIntegerPointsWithContinuousTexture)
{
    const Compiled c = compile(smallPlans[4].text);
    // Without a split the loop below would have nothing to look at and the test would pass empty.
    ASSERT_GT(c.tree.splits, 0);
    for (const auto& [x, y] : c.tree.splitPoints) {
        int pieces = 0;
        // The first pass takes u from the piece that ends at the split point, the second compares
        // it with the piece that starts there. The passes are separate because the nodes may hold
        // the two pieces in either order. If no piece ends at the point, u stays -1 and is
        // compared as such.
        double u = -1;
        for (const TreeNode& n : c.tree.nodes) {
            const Wall& w = n.wall;
            if (w.x2 == x && w.y2 == y)
                u = w.u2, ++pieces;
        }
        for (const TreeNode& n : c.tree.nodes) {
            const Wall& w = n.wall;
            if (w.x1 == x && w.y1 == y) {
                EXPECT_DOUBLE_EQ(w.u1, u);
                ++pieces;
            }
        }
        EXPECT_GE(pieces, 2);
    }
}

TEST(Compiler, RefusesBadPlansWithTheirLine)
{
    struct Case {
        const char* text;
        const char* prefix;   // NAME:LINE:
        const char* what;
    };
    const Case cases[] = {
        {"# a room\nroom\n 0 0\n 10 0\n 10 0\n 0 10\n", "t.plan:5:", "zero-length"},
        {"room\n 0 0 100 0\n 200000000 5 0 100\n", "t.plan:3:", "beyond"},
        {"\n\nhall\n 0 0 1 1\n", "t.plan:3:", "unknown keyword"},
        {" 0 0 10 10\nroom\n", "t.plan:1:", "before any"},
        {"room\n 0 0 10\n", "t.plan:2:", "pairs"},
        {"room\n 0 0 10.5 0 10 10\n", "t.plan:2:", "integers"},
        {"\nroom\n 0 0 10 10\n", "t.plan:2:", "at least 3"},
        {"pillar\n 0 0 10 10 20 20\n", "t.plan:1:", "no area"},
        {"wall\n 0 0 10 10\n", "t.plan:1:", "facing"},
        {"wall left scale=0\n 0 0 10 10\n", "t.plan:1:", "scale"},
        {"room colour=red\n 0 0 10 0 0 10\n", "t.plan:1:", "option"},
        {"# nothing\n\n", "t.plan:2:", "no walls"},
        // Two walls that cross between integer points: neither line can cut the other.
        {"wall left\n 0 0 2 1\n\nwall left\n 0 1 2 0\n", "t.plan:2:", "cannot be separated"},
    };
    for (const Case& k : cases) {
        // An accepted plan gives "", which has neither the prefix nor the fragment, so both checks
        // below fail for it. Only a fragment of the message is fixed, which leaves the rest of its
        // wording free.
        const std::string error = refusal(k.text);
        EXPECT_EQ(error.rfind(k.prefix, 0), 0u) << k.text << " gave " << error;
        EXPECT_NE(error.find(k.what), std::string::npos) << k.text << " gave " << error;
    }
}

// Every game starts the player at (50, 50): a plan must leave it in open space with room to turn.
TEST(Compiler, RefusesAStartOutsideTheRoomsOrAgainstAWall)
{
    struct Case {
        const char* text;
        const char* error;   // "" when the start is fine
    };
    // A wall 12 units from the start passes and one 11 units away does not. The pillar from 30 to
    // 70 has its sides 20 units off, far enough by distance alone, so being inside a pillar needs
    // a check of its own.
    const Case cases[] = {
        {"room\n 0 0 100 0 100 100 0 100\n", ""},
        {"room\n 38 0 100 0 100 100 38 100\n", ""},   // exactly 12 from the west wall
        {"room\n 39 0 100 0 100 100 39 100\n", "t.plan:2: the start (50, 50) is 11.0 units from this wall"},
        {"room\n 100 0 200 0 200 100 100 100\n", "t.plan:1: the start (50, 50) lies outside every room"},
        {"wall right\n 0 0 100 0\n", "t.plan:1: the start (50, 50) lies outside every room"},
        {"# two rooms, the start in the second\nroom\n 200 0 300 0 300 100 200 100\n"
         "room\n 0 0 100 0 100 100 0 100\n",
         ""},
        {"room\n 0 0 200 0 200 200 0 200\npillar\n 30 30 70 30 70 70 30 70\n",
         "t.plan:3: the start (50, 50) lies inside this pillar"},
        {"room\n 0 0 200 0 200 200 0 200\npillar\n 58 40 80 40 80 60 58 60\n",
         "t.plan:4: the start (50, 50) is 8.0 units from this wall"},
    };
    for (const Case& k : cases) {
        Plan plan;
        std::string error;
        ASSERT_TRUE(parsePlan(k.text, "t.plan", &plan, &error)) << error;
        const bool ok = checkStart(plan, "t.plan", &error);
        // The empty text needs its own branch: as a prefix it would match whatever message came
        // back.
        if (*k.error == '\0') {
            EXPECT_TRUE(ok) << k.text << " gave " << error;
        } else {
            EXPECT_FALSE(ok) << k.text;
            EXPECT_EQ(error.rfind(k.error, 0), 0u) << k.text << " gave " << error;
        }
    }
}

// The one call the desktop tools and the browser's editor make: the same
// file as the steps, and a refusal's line apart from its message, whatever
// the name holds.
TEST(CompileCall, GivesTheStepsFileOrTheRefusalAndItsLine)
{
    const std::string good = "room\n 0 0 200 0 200 200 0 200\npillar\n 120 120 150 120 150 150 120 150\n";
    Plan plan;
    Tree tree;
    std::string error;
    // The reference for compileLevel below: the same plan taken through the single steps with
    // default options.
    ASSERT_TRUE(parsePlan(good, "t.plan", &plan, &error) &&
                buildTree(plan.walls, {}, "t.plan", &tree, &error));
    const LevelBuild built = compileLevel(good, "t.plan");
    EXPECT_TRUE(built.ok) << built.error;
    EXPECT_EQ(built.bsp, writeTree(tree));
    EXPECT_EQ(built.errorLine, 0);
    struct Case {
        const char* text;
        const char* name;
        int32_t line;
    };
    // The wall in the second case runs through (50, 50), so the refusal shows that the call checks
    // the start as well as the syntax. The name in the third holds a colon and a digit itself: a
    // line number cut from the message at the first colon would be 3, not 1.
    const Case refused[] = {
        {"\nroom\n 0 0 10 10\n", "t.plan", 2},
        {"room\n 0 0 200 0 200 200 0 200\n\nwall right\n 20 50 100 50\n", "t.plan", 5},
        {"# nothing\n", "level 7:3.plan", 1},
    };
    for (const Case& k : refused) {
        const LevelBuild b = compileLevel(k.text, k.name);
        EXPECT_FALSE(b.ok) << k.text;
        EXPECT_EQ(b.errorLine, k.line) << b.error;
        EXPECT_EQ(b.error.rfind(std::string(k.name) + ":" + std::to_string(k.line) + ": ", 0), 0u) << b.error;
        EXPECT_TRUE(b.bsp.empty());
    }
    // A ring is closed, so two points make two sides, out and back. A side of 190 in legs of at
    // most 80 takes 3, and one of 100 in legs of at most 40 takes 3 as well: 6 waypoints for each
    // robot.
    const RobotBuild robots = compileRobots("robot\n 10 10 200 10\nrobot step=40\n 0 0 100 0\n", "r.txt");
    ASSERT_TRUE(robots.ok) << robots.error;
    EXPECT_EQ(robots.dat, writeRobotFile(robots.rings));
    EXPECT_EQ(robots.waypoints, 6u + 6u);   // sides of 190 in legs of 80 at most, of 100 in legs of 40
    const RobotBuild empty = compileRobots("robot\n 10 10\nrobot\n", "r.txt");
    EXPECT_FALSE(empty.ok);
    EXPECT_EQ(empty.errorLine, 3) << empty.error;
}

TEST(RingSource, RefusesBadRingsWithTheirLine)
{
    struct Case {
        const char* text;
        const char* error;
    };
    // Keywords are matched with their case, so "Robot" is unknown. The texts are compared as
    // prefixes, and a message may go on after them.
    const Case cases[] = {
        {"robot\n 0 0 10 0\nmonster\n 5 5\n", "r.txt:3: unknown keyword \"monster\" (robot)"},
        {"Robot\n 0 0\n", "r.txt:1: unknown keyword \"Robot\" (robot)"},
        {" 0 0\nrobot\n", "r.txt:1: points before any robot"},
        {"robot speed=3\n 0 0\n", "r.txt:1: unknown option \"speed=3\""},
        {"robot\n 0 0 10\n", "r.txt:2: points come in pairs"},
        {"robot\n 0 0.5\n", "r.txt:2: coordinates must be integers"},
        {"robot\n", "r.txt:1: a robot needs at least one point"},
        {"# none\n", "r.txt:1: no robots"},
    };
    for (const Case& k : cases) {
        std::vector<Ring> rings;
        std::string error;
        EXPECT_FALSE(parseRingSource(k.text, "r.txt", &rings, &error)) << k.text;
        EXPECT_EQ(error.rfind(k.error, 0), 0u) << k.text << " gave " << error;
    }
}

TEST(Compiler, GeneratedPlansCompileShallow)
{
    // The limits grow with the plan. For 1000 walls they are fewer than 200 splits and, with log2
    // cut from 9.97 to 9, a depth of at most 36; a tree that degenerates into a chain would go far
    // past that.
    for (const int64_t n : {100, 1000, 5000}) {
        Plan plan;
        Tree tree;
        std::string error;
        ASSERT_TRUE(parsePlan(generatePlan(n), "g.plan", &plan, &error)) << error;
        EXPECT_TRUE(checkStart(plan, "g.plan", &error)) << error;
        EXPECT_NEAR(static_cast<double>(plan.walls.size()), static_cast<double>(n), 8.0);
        ASSERT_TRUE(buildTree(plan.walls, BuildOptions{}, "g.plan", &tree, &error)) << error;
        EXPECT_LT(tree.splits, n / 5);
        EXPECT_LE(tree.depth, 4 * static_cast<int32_t>(std::log2(static_cast<double>(n))));
        BspNode* root = nullptr;
        ASSERT_TRUE(readLevelText(writeTree(tree), &root, &error)) << error;
        EXPECT_EQ(checkPartition(root), "");
        const std::vector<LevelWall> walls = levelWalls(root);
        // Measured on the walls as read back, half a unit below the 12 that the start check
        // accepts.
        for (const LevelWall& w : walls)
            EXPECT_GE(distanceToWall(w, 50, 50), 11.5);
        freeBspTree(root);
    }
}

// The same plan always gives the same file.
// The compiler's output for a fixed plan is the committed file, made once by
//   skeleton-bspc --generate-plan 40 g.plan && skeleton-bspc g.plan -o generated-40.bsp
// so nothing that varies between runs, builds or machines (addresses, hash
// order, threads) reaches the level. Remake it only when the output is meant to change.
TEST(Compiler, OutputIsReproducible)
{
    std::string expected;
    // The macro has to be a string literal, since it is joined to the file name by placing the two
    // side by side.
    ASSERT_TRUE(readTextFile(SKELETON_BSPC_EXPECTED "/generated-40.bsp", &expected));
    EXPECT_EQ(compile(generatePlan(40)).text, expected);
}

// The status is the raw one from pclose, with the exit code in its upper byte, or -1 when the
// command could not be started.
struct ToolRun {
    int status;
    std::string out;
};

// Runs a shell command and collects standard output and standard error as one text, so tests can
// look for summaries and refusals in the same place.
ToolRun runTool(const std::string& command)
{
    ToolRun r{-1, ""};
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return r;
    // A line longer than the buffer arrives in several pieces, which the loop joins again. The
    // pipe is read to its end before pclose waits for the command and gives its status.
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        r.out += buffer;
    r.status = pclose(pipe);
    return r;
}

bool writeText(const std::string& path, const std::string& text)
{
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return false;
    std::fputs(text.c_str(), f);
    // Closing flushes the buffered text, so a write that fails at that point is reported to the
    // caller too.
    return std::fclose(f) == 0;
}

TEST(CommandLine, SummaryAndRefusal)
{
    const fixture::ScratchDir scratch;
    ASSERT_TRUE(writeText("good.plan", "room\n 0 0 100 0 100 100 0 100\n"));
    ToolRun good = runTool(std::string(SKELETON_BSPC) + " good.plan -o good.bsp --svg good.svg");
    EXPECT_EQ(good.status, 0) << good.out;
    // In a convex room no wall's line cuts another and all other walls lie on the same side of it,
    // so the four nodes form a chain of depth 4.
    EXPECT_NE(good.out.find("good.plan: 4 walls in, 4 nodes out, 0 splits, depth 4"), std::string::npos)
        << good.out;
    std::string svg;
    ASSERT_TRUE(readTextFile("good.svg", &svg));
    EXPECT_EQ(svg.rfind("<svg", 0), 0u);

    ASSERT_TRUE(writeText("bad.plan", "room\n 0 0\n 0 0\n 10 10\n"));
    ToolRun bad = runTool(std::string(SKELETON_BSPC) + " bad.plan -o bad.bsp");
    EXPECT_NE(bad.status, 0);
    EXPECT_EQ(bad.out.rfind("bad.plan:3: zero-length wall", 0), 0u) << bad.out;
    // The level must not exist at all, so failing to open it is the expected result. The handle is
    // closed only if the check has already failed.
    std::FILE* written = std::fopen("bad.bsp", "r");
    EXPECT_EQ(written, nullptr) << "a refused plan writes no level";
    if (written)
        std::fclose(written);

    ASSERT_TRUE(writeText("away.plan", "room\n 100 100 200 100 200 200 100 200\n"));
    ToolRun away = runTool(std::string(SKELETON_BSPC) + " away.plan -o away.bsp");
    // The shift takes the exit code out of the wait status. This plan is well formed and is
    // refused only for its start, and the comparison of the whole output shows that nothing else
    // is printed.
    EXPECT_EQ(away.status >> 8, 1);
    EXPECT_EQ(away.out, "away.plan:1: the start (50, 50) lies outside every room\n");
}

TEST(CommandLine, GeneratesBenchmarkPlans)
{
    const fixture::ScratchDir scratch;
    ToolRun r = runTool(std::string(SKELETON_BSPC) + " --generate-plan 300 gen.plan");
    ASSERT_EQ(r.status, 0) << r.out;
    std::string text;
    ASSERT_TRUE(readTextFile("gen.plan", &text));
    // The test calls the generator itself and compares, so the tool must write the plan unchanged,
    // and two separate processes must generate the same text for the same size.
    EXPECT_EQ(text, generatePlan(300));
}

}   // namespace
