// The tools' files under one discipline, tried as a careless user or an
// attacker would: one row per kind of fault, run against every tool it
// applies to. Each run must end with its code and say why, and the files a
// row lays must be as they were afterwards (an input never overwritten, an
// old output never left half-written, no temporary left behind).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/casename.h"
#include "support/scratch.h"

namespace fs = std::filesystem;

namespace {

using fixture::operator<<;   // rows print as their names

struct ToolRun {
    std::string command;   // bash, with the programs as $BSPC, $RINGS, ... and the level as lvl/
    int code;
    std::string says;   // a part of what it writes (both streams)
};

struct Row {
    const char* name;
    void (*lay)();   // the row's own files, beside the level and the plan every row has
    std::vector<ToolRun> runs;
    std::string after = "true";   // bash that must succeed once the runs are done
};

void write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// " X Y" and a line break: one point of a plan or ring file.
void appendPoint(std::string* text, int64_t x, int64_t y)
{
    *text += ' ';
    *text += std::to_string(x);
    *text += ' ';
    *text += std::to_string(y);
    *text += '\n';
}

// Every row: a plan, a ring file, a script and a whole level folder, with
// copies to compare with afterwards.
void layCommonFiles()
{
    write("p.plan", "room\n 0 0 100 0 100 100 0 100\n");
    write("r.txt", "robot\n 20 20 80 20\n");
    write("run.txt", "5 up\n");
    fs::create_directory("lvl");
    for (const char* name :
         {"test.bsp", "gegner.dat", "wall.bmp", "Cour14.fnt", "laugh1.pcm", "explosi1.pcm"})
        fs::copy_file(std::string(SKELETON_DATA) + "/" + name, std::string("lvl/") + name);
    fs::copy_file(SOURCE_FONT, "src.ttf");
    for (const char* name : {"p.plan", "r.txt", "run.txt", "lvl/test.bsp", "lvl/gegner.dat", "src.ttf"})
        fs::copy_file(name, std::string(name) + ".kept");
    fs::create_directory("tmp");
}

// Inputs that are no regular file: a FIFO nobody writes, a folder, a device.
void laySpecialInputs()
{
    mkfifo("fifo", 0600);
    fs::create_directory("folder");
    fs::create_directory("fifolevel");
    for (const char* name : {"gegner.dat", "wall.bmp", "Cour14.fnt", "laugh1.pcm", "explosi1.pcm"})
        fs::copy_file(std::string("lvl/") + name, std::string("fifolevel/") + name);
    mkfifo("fifolevel/test.bsp", 0600);
}

void layLinks()
{
    fs::create_symlink("p.plan", "link.plan");
    fs::create_hard_link("r.txt", "hard.txt");
}

// Plans and rings whose numbers the game would refuse or misread.
void layBadNumbers()
{
    write("scale.plan", "room scale=1e200\n 0 0 100 0 100 100 0 100\n");
    write("inf.plan", "room scale=1e306\n 0 0 100 0 100 100 0 100\n");
    write("offset.plan", "room offset=1e300\n 0 0 100 0 100 100 0 100\n");
    std::string robots;
    for (int i = 0; i < 5000; ++i)
        robots += "robot\n 20 20 80 20\n";
    write("robots.txt", robots);
    write("ring.txt", "robot step=1\n 0 0 3500000 0\n");
    write("long.txt", "robot step=1\n 0 0 100000000 0\n");
    std::string corners = "robot\n";
    for (int i = 0; i < 70000; ++i)
        appendPoint(&corners, i % 2, i);
    write("corners.txt", corners);
    write("many.dat", "5000\n");
    write("old.bsp", "old\n");
}

// Sources with a NUL inside a number, and with the byte order mark a
// Windows editor puts first.
void layMarkedSources()
{
    using namespace std::string_literals;
    write("nul.plan", "room\n 0 0 100 0 100 100\0junk 0 100\n"s);
    write("nul.txt", "robot\n 20 20 80\0 20\n"s);
    write("bom.plan", "\xEF\xBB\xBFroom\n 0 0 100 0 100 100 0 100\n");
    write("bom.txt", "\xEF\xBB\xBFrobot\n 20 20 80 20\n");
}

// The picture of a room at the plan's far corners, and a plan under a long
// name of XML's own characters.
void layPictures()
{
    write("huge.plan", "room\n -100000000 -100000000 100000000 -100000000 100000000 100000000 -100000000 "
                       "100000000\n");
    const std::string folder = std::string(200, 'a') + "/" + std::string(200, 'b');
    fs::create_directories(folder);
    fs::copy_file("p.plan", folder + "/p&<\"'.plan");
}

// Walls in a row facing one way, and a convex room of many walls: no wall
// divides them, so their trees are as deep as they have walls.
void layDegeneratePlans()
{
    std::string row = "room\n 0 0 200 0 200 200 0 200\nwall left\n";
    for (int i = 0; i <= 50000; ++i)
        appendPoint(&row, i, 300);
    write("row.plan", row);
    // Steps (a, b) with coprime components, in the order of their angle,
    // make a convex polygon with a corner at every step.
    std::vector<std::pair<int64_t, int64_t>> steps;
    for (int64_t a = -80; a <= 80; ++a)
        for (int64_t b = -80; b <= 80; ++b)
            if (std::gcd(a, b) == 1 && a * a + b * b <= 6400)
                steps.push_back({a, b});
    std::sort(steps.begin(), steps.end(), [](const auto& p, const auto& q) {
        return std::atan2(p.second, p.first) < std::atan2(q.second, q.first);
    });
    std::vector<std::pair<int64_t, int64_t>> corners{{0, 0}};
    for (const auto& [a, b] : steps)
        corners.push_back({corners.back().first + a, corners.back().second + b});
    corners.pop_back();   // the steps sum to nothing: the last corner is the first
    int64_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (const auto& [cx, cy] : corners)
        minX = std::min(minX, cx), maxX = std::max(maxX, cx), minY = std::min(minY, cy),
        maxY = std::max(maxY, cy);
    std::string room = "room\n";
    for (const auto& [cx, cy] : corners)   // the start in the middle
        appendPoint(&room, cx - (minX + maxX) / 2 + 50, cy - (minY + maxY) / 2 + 50);
    write("convex.plan", room);
}

// Outputs their owner made read-only, in a folder anyone may write, and the
// tools copied beside them; as root the tools run as nobody, whom the
// files' modes bind as they bind their owner.
void layWriteProtectedOutputs()
{
    fs::permissions(".", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    fs::create_directory("shared");
    fs::permissions("shared", fs::perms::all);
    for (const char* name : {"shared/kept.dat", "shared/kept.bsp", "shared/kept.json"}) {
        write(name, "old\n");
        fs::permissions(name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    for (const auto& [from, to] : {std::pair{SKELETON_RINGS, "rings"}, std::pair{SKELETON_BSPC, "bspc"},
                                   std::pair{SKELETON_REPLAY, "replay"}})
        fs::copy_file(from, to);
    setenv("AS_OTHER", geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "", 1);
}

// A level the game refuses once it runs, and a bot that fails.
void layFailingRuns()
{
    fs::create_directory("broken");
    for (const char* name : {"gegner.dat", "wall.bmp", "Cour14.fnt", "laugh1.pcm", "explosi1.pcm"})
        fs::copy_file(std::string("lvl/") + name, std::string("broken/") + name);
    write("broken/test.bsp", "garbage\n");
    write("trace.jsonl", "old\n");
    write("bad.txt", "5 up\n3 jump\n");
    fs::create_directories("report/tools");
    fs::create_directories("report/docs");
    fs::copy_file(LEVELS_REPORT, "report/tools/levels-report");
    write("report/docs/levels.md", "old\n");
    fs::create_directories("report/data/levels/intro");
    write("report/data/levels/intro/level.info", "order 1\ndescription A level.\n");
    write("report/CMakeLists.txt", "project(skeleton VERSION 9.9.9)\n");
    write("failing-bot", "#!/bin/sh\nexit 1\n");
    fs::permissions("failing-bot", fs::perms::owner_all);
}

// A recording that names a shipped level, which plays in a folder of links.
void layShippedRecording()
{
    write("intro.skrec", "# skeleton recording: a replay script\n# level intro\n5 up\n");
}

// The inputs every row keeps whole.
const std::string inputsKept = "for f in p.plan r.txt run.txt lvl/test.bsp lvl/gegner.dat src.ttf; do "
                               "cmp -s $f $f.kept || { echo \"$f changed\"; exit 1; }; done";
// Nothing half-written or temporary anywhere in the scratch folder.
const std::string noTemporaries = "! find . -regextype posix-extended -regex '.*/\\.[^/]+\\.[A-Za-z0-9]{6}' "
                                  "| grep . && [ -z \"$(ls -A tmp)\" ]";

const Row rows[] = {
    {"AnOutputThatIsAnInput",
     layLinks,
     {
         {"$REPLAY --data lvl --trace run.txt run.txt", 64, "run.txt: the trace would overwrite the script"},
         {"$REPLAY --data lvl --trace lvl/test.bsp run.txt", 64,
          "the trace would overwrite the game's test.bsp"},
         {"$REPLAY --data lvl --shot 2=./run.txt run.txt", 64,
          "the shot of turn 2 would overwrite the script"},
         {"$REPLAY --data lvl --trace t.json --shot 2=t.json run.txt", 64, "would overwrite the trace"},
         {"$REPLAY --data lvl --trace lvl/test.bsp - <run.txt", 64, "would overwrite the game's test.bsp"},
         {"$DEMO --data lvl --record f.txt --trace f.txt", 64,
          "f.txt: the trace would overwrite the recording"},
         {"$DEMO --data lvl --play run.txt --trace run.txt", 64, "the trace would overwrite the script"},
         {"$DEMO --data lvl --record lvl/gegner.dat", 64,
          "the recording would overwrite the game's gegner.dat"},
         {"$BSPC p.plan -o p.plan", 64, "p.plan: the level would overwrite the plan"},
         {"$BSPC link.plan -o p.plan", 64, "the level would overwrite the plan"},
         {"$BSPC p.plan -o out.bsp --svg out.bsp", 64, "the picture would overwrite the level"},
         {"$BSPC p.plan -o x.bsp --svg lvl/gegner.dat --robots lvl/gegner.dat", 64,
          "the picture would overwrite the robot file"},
         {"$RINGS r.txt r.txt", 64, "the robot file would overwrite the rings"},
         {"$RINGS hard.txt r.txt", 64, "the robot file would overwrite the rings"},
         {"$BOT --data lvl --seeds 1 --script lvl/test.bsp", 64,
          "the script would overwrite the level's test.bsp"},
         {"$FONTGEN src.ttf src.ttf", 64, "the font would overwrite the source font"},
         {"$FONTGEN src.ttf c.fnt --sample c.fnt", 64, "the sample would overwrite the font"},
     },
     inputsKept + " && [ ! -e out.bsp ] && [ ! -e f.txt ] && [ ! -e t.json ] && [ ! -e c.fnt ]"},
    {"AnOutputThatIsWriteProtected",
     layWriteProtectedOutputs,
     {
         {"$AS_OTHER ./rings r.txt shared/kept.dat", 73, "shared/kept.dat: cannot write: Permission denied"},
         {"$AS_OTHER ./bspc p.plan -o shared/kept.bsp", 73, "cannot write the level: Permission denied"},
         {"$AS_OTHER ./replay --data lvl --trace shared/kept.json run.txt", 73,
          "shared/kept.json: cannot create the trace: Permission denied"},
     },
     "for f in shared/kept.*; do [ \"$(cat $f)\" = old ] || exit 1; done && " + noTemporaries},
    {"OptionsWithAnEmptyValue",
     nullptr,
     {
         {"$BSPC p.plan -o ''", 64, "-o needs a value"},
         {"$BSPC p.plan -o x.bsp --svg ''", 64, "--svg needs a value"},
         {"$BSPC p.plan -o x.bsp --svg x.svg --robots ''", 64, "--robots needs a value"},
         {"$BSPC --generate-plan 10 ''", 64, "--generate-plan needs WALLS, 1 to 1000000, and OUT.plan"},
         {"$RINGS r.txt ''", 64, "give a ring file and an output file"},
         {"$BOT --data lvl --seeds 1 --script ''", 64, "--script needs a name"},
         {"$REPLAY --data lvl --trace= run.txt", 64, "--trace needs a file name"},
     },
     "[ ! -e x.bsp ] && [ ! -e x.svg ]"},
    {"AnInputThatIsAFifo",
     laySpecialInputs,
     {
         {"$REPLAY --data lvl fifo", 66, "fifo: is a FIFO, not a regular file"},
         {"$DEMO --data lvl --play fifo", 66, "fifo: cannot read the script: is a FIFO"},
         {"$BSPC fifo -o x.bsp", 66, "fifo: cannot read the plan: is a FIFO"},
         {"$BSPC p.plan -o x.bsp --svg x.svg --robots fifo", 66, "fifo: cannot read the robots: is a FIFO"},
         {"$RINGS fifo x.dat", 66, "fifo: cannot read the rings: is a FIFO"},
         {"$FONTGEN fifo x.fnt", 66, "is a FIFO, not a regular file"},
         {"$BOT --data fifolevel --seeds 1", 66, "fifolevel/test.bsp: is a FIFO, not a regular file"},
     },
     "[ ! -e x.bsp ] && [ ! -e x.dat ] && [ ! -e x.fnt ]"},
    {"AnInputThatIsAFolder",
     laySpecialInputs,
     {
         {"$REPLAY --data lvl folder", 66, "folder: is a directory, not a regular file"},
         {"$DEMO --data lvl --play folder", 66, "is a directory, not a regular file"},
         {"$BSPC folder -o x.bsp", 66, "folder: cannot read the plan: is a directory"},
         {"$RINGS folder x.dat", 66, "is a directory"},
         {"$FONTGEN folder x.fnt", 66, "is a directory"},
         {"$BOT --data folder --seeds 1", 66, "folder/test.bsp: No such file or directory"},
     },
     "[ ! -e x.bsp ] && [ ! -e x.dat ]"},
    {"AnInputThatIsADevice",
     nullptr,
     {
         {"$REPLAY --data lvl /dev/zero", 66, "is a character device, not a regular file"},
         {"$DEMO --data lvl --play /dev/zero", 66, "is a character device"},
         {"$BSPC /dev/zero -o x.bsp", 66, "is a character device"},
         {"$RINGS /dev/zero x.dat", 66, "is a character device"},
         {"$FONTGEN /dev/zero x.fnt", 66, "is a character device"},
     },
     "[ ! -e x.bsp ] && [ ! -e x.dat ]"},
    {"StandardInputWithoutEnd",
     nullptr,
     {
         {"$REPLAY --data lvl - </dev/zero", 64, "<stdin>:1: line longer than 1048576 bytes"},
         {"$DEMO --data lvl --play - </dev/zero", 64, "<stdin>:1: line longer than 1048576 bytes"},
         {"$BSPC - -o x.bsp </dev/zero", 1, "<stdin>: cannot read the plan: is larger than 67108864 bytes"},
         {"$RINGS - x.dat </dev/zero", 1, "is larger than 67108864 bytes"},
     },
     "[ ! -e x.bsp ] && [ ! -e x.dat ]"},
    {"SourcesWithANulOrAByteOrderMark",
     layMarkedSources,
     {
         {"$BSPC nul.plan -o x.bsp", 1, "nul.plan:2: coordinates must be integers: \"100\" \"100?junk\""},
         {"$RINGS nul.txt x.dat", 1, "nul.txt:2: coordinates must be integers"},
         {"$BSPC bom.plan -o b.bsp", 0, "bom.plan: 4 walls in, 4 nodes out"},
         {"$RINGS bom.txt b.dat", 0, "bom.txt: 1 robots"},
     },
     // The mark changes nothing: the same files as from the sources without it.
     "[ ! -e x.bsp ] && [ ! -e x.dat ] && $BSPC p.plan -o p.bsp >/dev/null && cmp b.bsp p.bsp && "
     "$RINGS r.txt r.dat >/dev/null && cmp b.dat r.dat"},
    {"NumbersThatPrintLongOrOverflow",
     layBadNumbers,
     {
         {"$BSPC scale.plan -o old.bsp", 1, "scale.plan:1: the texture runs past 1000000000000 texels"},
         {"$BSPC inf.plan -o old.bsp", 1, "inf.plan:1: the texture runs past"},
         {"$BSPC offset.plan -o old.bsp", 1, "offset.plan:1: the texture runs past"},
     },
     "[ \"$(cat old.bsp)\" = old ]"},
    {"MoreThanTheGameReads",
     layBadNumbers,
     {
         {"$RINGS robots.txt x.dat", 1, "robots.txt:8193: more than 4096 robots, more than the game reads"},
         {"$RINGS ring.txt x.dat", 1,
          "ring.txt:1: this ring would have 7000000 waypoints, more than the 65536"},
         {"$RINGS long.txt x.dat", 1, "long.txt:1: this ring would have 200000000 waypoints"},
         {"$RINGS corners.txt x.dat", 1, "corners.txt:65538: more corners than the 65536 waypoints"},
         {"$BSPC p.plan -o x.bsp --svg x.svg --robots many.dat", 1, "many.dat: bad robot count (0 to 4096)"},
     },
     "[ ! -e x.dat ] && [ ! -e x.bsp ] && [ ! -e x.svg ]"},
    {"PicturesOfFarCornersAndStrangeNames",
     layPictures,
     {
         {"$BSPC huge.plan -o h.bsp --svg h.svg", 0, "huge.plan: 4 walls in"},
         {"$BSPC aaaa*/bbbb*/p*.plan -o l.bsp --svg l.svg", 0, "4 walls in, 4 nodes out"},
     },
     // Ticks at least 5 pixels apart: a small picture; the name escaped, whole.
     "[ $(stat -c %s h.svg) -lt 200000 ] && grep -q 'p&amp;&lt;&quot;&apos;.plan: 4 walls' l.svg && "
     "tail -1 l.svg | grep -qx '</svg>'"},
    {"CountsAndSeedsThatAreNoNumbers",
     nullptr,
     {
         {"$BSPC --generate-plan 9223372036854775807 g.plan", 64,
          "--generate-plan needs WALLS, 1 to 1000000"},
         {"$BSPC --generate-plan 1e11 g.plan", 64, "--generate-plan needs WALLS"},
         {"$BSPC --generate-plan 0 g.plan", 64, "--generate-plan needs WALLS"},
         {"$BSPC --generate-plan 100 g.plan --seed banana", 64, "--seed needs a whole number"},
         {"$BSPC --generate-plan 100 g.plan --seed 18446744073709551616", 64, "--seed needs a whole number"},
         {"$BSPC --generate-plan 100 g.plan --seed -1", 64, "--seed needs a whole number"},
         {"$BOT --data lvl --seeds 2000000000", 64, "--seeds needs a count from 1 to 1000000000"},
         {"$BOT --data lvl --seed 18446744073709551615", 64,
          "--seed needs a whole number from 0 to 1000000000"},
         {"$BOT --data lvl --max-turns 1e3", 64, "--max-turns needs a count from 1 to 1000000000"},
         {"$REPLAY --data lvl --ms-per-turn 0x10 run.txt", 64, "--ms-per-turn needs a whole number"},
     },
     "[ ! -e g.plan ]"},
    {"PlansThatNoWallDivides",
     layDegeneratePlans,
     {
         {"$BSPC row.plan -o x.bsp", 1, "row.plan:36113: the tree grows deeper than 10000 levels"},
         {"$BSPC convex.plan -o x.bsp", 1, "the tree grows deeper than 10000 levels"},
     },
     "[ ! -e x.bsp ]"},
    // The folder of links goes to /tmp when TMPDIR cannot take it (missing,
    // a file, a folder no one may make anything in, or empty); a relative
    // TMPDIR counts from the current folder, and nothing is left in it.
    {"AnUnusableTmpdirGivesWayToTmp",
     layShippedRecording,
     {
         {"TMPDIR=$PWD/missing $BOT --data lvl --seeds 1", 0, "bot: 1/1 won"},
         {"TMPDIR=$PWD/p.plan $REPLAY --trace file.jsonl intro.skrec", 0, ""},
         {"TMPDIR=/proc $DEMO --play intro.skrec --trace proc.jsonl", 0, ""},
         {"TMPDIR= $REPLAY --trace empty.jsonl intro.skrec", 0, ""},
         {"TMPDIR=tmp $BOT --data lvl --seeds 1", 0, "bot: 1/1 won"},
         {"TMPDIR=tmp $REPLAY --trace relative.jsonl intro.skrec", 0, ""},
     },
     "[ ! -e missing ] && [ -z \"$(ls -A tmp)\" ] && for t in file proc empty relative; do "
     "[ $(wc -l <$t.jsonl) = 5 ] || { echo \"$t.jsonl: not 5 turns\"; exit 1; }; done"},
    {"FailuresLeaveTheOldFilesWholeAndNothingBehind",
     layFailingRuns,
     {
         {"$REPLAY --data lvl --trace trace.jsonl bad.txt", 64, "bad.txt:2: unknown token \"jump\""},
         {"$BSPC bad.txt -o lvl/test.bsp", 1, "bad.txt:1: points before any room"},
         {"TMPDIR=$PWD/tmp $BOT --data broken --seeds 1", 1, "test.bsp:1: not a number"},
         {"$REPLAY --data broken --trace broken.jsonl run.txt", 1, "test.bsp:1: not a number"},
         {"report/tools/levels-report --help", 0, "usage: tools/levels-report [SKELETON_BOT]"},
         {"report/tools/levels-report $PWD/failing-bot", 1, ""},
         {"report/tools/levels-report --bogus", 64, "unknown option --bogus"},
     },
     inputsKept + " && [ \"$(cat trace.jsonl)\" = old ] && [ \"$(cat report/docs/levels.md)\" = old ] && " +
         noTemporaries + " && [ -e broken.jsonl ]"},
};

class ToolFaults : public ::testing::TestWithParam<Row> {};

struct Outcome {
    int code;
    std::string output;
};

Outcome run(const std::string& command)
{
    write("command.sh", command + "\n");
    // A tool that would wait for ever ends here instead, and fails its row.
    std::FILE* pipe = popen("timeout 120 bash command.sh 2>&1", "r");
    Outcome outcome{-1, ""};
    if (pipe == nullptr)
        return outcome;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        outcome.output.append(buffer, got);
    const int status = pclose(pipe);
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

TEST_P(ToolFaults, AreRefusedAndLeaveTheFilesAsTheyWere)
{
    const Row& row = GetParam();
    fixture::ScratchDir scratch;
    setenv("REPLAY", SKELETON_REPLAY, 1);
    setenv("DEMO", SKELETON_DEMO, 1);
    setenv("BSPC", SKELETON_BSPC, 1);
    setenv("RINGS", SKELETON_RINGS, 1);
    setenv("BOT", SKELETON_BOT, 1);
    setenv("FONTGEN", SKELETON_FONTGEN, 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    layCommonFiles();
    if (row.lay != nullptr)
        row.lay();
    for (const ToolRun& r : row.runs) {
        const Outcome outcome = run(r.command);
        EXPECT_EQ(outcome.code, r.code) << r.command << "\n" << outcome.output;
        EXPECT_NE(outcome.output.find(r.says), std::string::npos) << r.command << "\n" << outcome.output;
    }
    const Outcome after = run(row.after);
    EXPECT_EQ(after.code, 0) << row.after << "\n" << after.output;
}

INSTANTIATE_TEST_SUITE_P(Rows, ToolFaults, ::testing::ValuesIn(rows), fixture::CaseName());

}   // namespace
