// skeleton-bench: the game's own frame steps timed along the walk, a full-screen wall frame
// beside the plain fixed-point fill of the same pixels, crowds of robots against a few, the
// display conversion and the display path, and how frames, load and memory grow.
//
// Every ratio is measured A B A B: the two sides alternate, each pair gives one ratio, and
// the table shows the median of the pairs with their lowest and highest.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/assets.h"
#include "platform/common/palettepng.h"
#include "platform/frame.h"
#include "platform/framework.h"
#include "platform/headless/headless.h"
#include "platform/keytable.h"
#include "platform/sdl/display.h"
#include "records/state.h"
#include "render/wallcolumns.h"
#include "render/wallpiece.h"
#include "script/output.h"
#include "script/script.h"
#include "shell/framedriver.h"
#include "shell/game.h"
#include "sim/motion.h"
#include "version.h"
#include "world/reset.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* usage =
    "usage: skeleton-bench [--data DIR] [--pairs N] [--no-callgrind] [--no-scaling] [--wall-shot FILE]\n"
    "                      [--only SECTION]\n"
    "  --data DIR       the game folder of the walk (default: the classic level)\n"
    "  --pairs N        A B pairs behind every ratio, at least 5 (default 7)\n"
    "  --no-callgrind   leave out the instruction counts\n"
    "  --no-scaling     leave out the tables of growing worlds\n"
    "  --wall-shot FILE save the full-screen wall frame as a PNG\n"
    "  --only SECTION   one part of the table: steps, walls, crowds, kernels, display, scaling\n"
    "  --help, --version\n";

struct Options {
    std::string data = BENCH_DATA_DIR;
    std::string walk = BENCH_WALK_SCRIPT;
    std::string replay = BENCH_REPLAY;
    std::string bspc = BENCH_BSPC;
    std::string sourceDir = BENCH_SOURCE_DIR;
    std::string wallShot;   // where to save the full-screen wall frame, if anywhere
    std::string only;       // one section of the table, or all when empty
    int32_t pairs = 7;
    bool callgrind = true;
    bool scaling = true;
};

double nsBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::nano>(b - a).count();
}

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

std::string readText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// ---- Medians and the A B A B pairs ----

struct Spread {
    double median = 0, low = 0, high = 0;
};

Spread spreadOf(std::vector<double> values)
{
    Spread s;
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    s.median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    s.low = values.front();
    s.high = values.back();
    return s;
}

struct PairResult {
    Spread a, b, ratio;   // the two sides, and a / b pair by pair
};

// Runs a() and b() alternately, `pairs` times each; both return nanoseconds.
PairResult alternate(int32_t pairs, const std::function<double()>& a, const std::function<double()>& b)
{
    std::vector<double> as, bs, ratios;
    for (int32_t i = 0; i < pairs; ++i) {
        const double na = a();
        const double nb = b();
        as.push_back(na);
        bs.push_back(nb);
        ratios.push_back(na / nb);
    }
    return {spreadOf(as), spreadOf(bs), spreadOf(ratios)};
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

// ---- The game on the headless platform ----

Script loadScript(const std::string& path)
{
    const ScriptParse parsed = parseScript(readText(path));
    if (!parsed.ok) {
        std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), parsed.errorLine, parsed.error.c_str());
        std::exit(66);
    }
    return parsed.script;
}

Script scriptOf(const std::string& text)
{
    return parseScript(text).script;
}

// Starts the game in the current directory on the headless platform.
void startGame()
{
    headless::reset();
    const char* const args[] = {"skeleton-bench", nullptr};
    if (startUp(1, args) >= 0) {
        std::fprintf(stderr, "skeleton-bench: the game did not start\n");
        std::exit(1);
    }
}

// A new game as at start-up: clock 0, frame-rate count cleared.
void newGame(int32_t detail)
{
    headless::setClock(0);
    frameCount = 0;
    fpsShown = 0;
    resetWorld();
    gameState.detailLevel = detail;
}

// One frame through the game's own steps, each one timed into ns (the
// clear first, then runningFrameSteps in order); over is counted when the
// game is over and the banner took the frame.
struct StepTimes {
    double clearNs = 0;
    double ns[runningFrameStepCount] = {};
    int64_t frames = 0;
    int64_t bannerFrames = 0;
};

void drawFrameBySteps(StepTimes& t)
{
    Clock::time_point mark = Clock::now();
    clearFrame();
    Clock::time_point now = Clock::now();
    t.clearNs += nsBetween(mark, now);
    mark = now;
    ++t.frames;
    if (showEndBanner()) {
        ++t.bannerFrames;
        return;
    }
    for (int32_t i = 0; i < runningFrameStepCount; ++i) {
        runningFrameSteps[i].run();
        now = Clock::now();
        t.ns[i] += nsBetween(mark, now);
        mark = now;
    }
}

// Runs the script's turns as the replay tool does; `draw` makes each
// frame. Returns the nanoseconds spent in `draw`; hashes, when given,
// receive each frame's hash.
template <typename Draw>
double walkScript(const Script& script, int32_t detail, Draw draw, std::vector<uint64_t>* hashes = nullptr)
{
    newGame(detail);
    double ns = 0;
    size_t cursor = 0;
    int64_t firstTurn = 1;
    for (int64_t turn = 1;; ++turn) {
        const ScriptLine* line = lineForTurn(script, turn, &cursor, &firstTurn);
        if (line == nullptr)
            break;
        headless::setClock(static_cast<int32_t>(turn * 16));
        if (turn == firstTurn)
            for (const int32_t code : line->input.presses)
                if (code != keyEsc && code != keyT)   // no quitting, and the detail level stays
                    onKeyDown(InputEvent{static_cast<uint32_t>(code)});
        headless::setHeldKeys(line->input.held);
        handleHeldKeys();
        ns += timeNs(draw);
        if (hashes != nullptr)
            hashes->push_back(hashFrame(headless::frame()));
    }
    return ns;
}

double framesOf(const Script& script)
{
    return static_cast<double>(script.totalTurns);
}

// One run of the script with drawFrame, in nanoseconds per frame.
double frameNsOnce(const Script& script, int32_t detail)
{
    return walkScript(script, detail, [] { drawFrame(); }) / framesOf(script);
}

// ---- The walk on the classic level, step by step ----

struct DetailRow {
    int32_t detail = 0;
    Spread frameNs;                                          // drawFrame, per frame
    std::vector<double> stepNs[runningFrameStepCount + 1];   // [0] the clear, then the steps; per run
    bool samePixels = false;
    double instructions = -1;        // per frame, without the clear
    double clearInstructions = -1;   // the clear's own count, per frame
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
        StepTimes t;
        walkScript(
            walk, detail, [&t] { drawFrameBySteps(t); }, run == 0 ? &staged : nullptr);
        row.stepNs[0].push_back(t.clearNs / static_cast<double>(t.frames));
        for (int32_t i = 0; i < runningFrameStepCount; ++i)
            row.stepNs[i + 1].push_back(t.ns[i] / static_cast<double>(t.frames));
    }
    row.frameNs = spreadOf(frames);
    row.samePixels = staged == real;
    return row;
}

// The game's script words for the held keys and presses the walk uses.
std::string scriptText(const Script& script, int64_t maxTurns, const std::string& first)
{
    std::string text = first;
    int64_t turns = 0;
    for (const ScriptLine& line : script.lines) {
        const int64_t n = std::min<int64_t>(line.turns, maxTurns - turns);
        if (n <= 0)
            break;
        ScriptLine walk;
        walk.turns = static_cast<int32_t>(n);
        walk.input.held = line.input.held;
        for (const int32_t code : line.input.presses)
            if (code == keyG)
                walk.input.presses.push_back(code);
        text += formatScriptLine(walk);
        turns += n;
    }
    return text;
}

// Inclusive instruction count of the first function whose name starts with
// `name` in a callgrind_annotate listing.
double inclusiveCount(const std::string& listing, const std::string& name)
{
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(':' + name + '(') == std::string::npos || line.find("=>") != std::string::npos)
            continue;
        std::string digits;
        for (const char c : line.substr(0, line.find('(')))
            if (c >= '0' && c <= '9')
                digits += c;
        if (!digits.empty())
            return std::strtod(digits.c_str(), nullptr);
    }
    return -1;
}

// Instructions per drawFrame through callgrind on the first 200 turns of the
// walk, and apart from them the clear's memset, which valgrind counts byte by byte.
void callgrindInstructions(const Options& options, DetailRow& row, const fs::path& work)
{
    const std::string tag = std::to_string(row.detail);
    const fs::path script = work / ("callgrind-" + tag + ".txt");
    const fs::path out = work / ("callgrind-" + tag + ".out");
    const std::string presses = row.detail == 1 ? "1 +t +t\n" : row.detail == 4 ? "1 +t\n" : "1\n";
    constexpr int64_t turns = 200;
    std::ofstream(script) << scriptText(loadScript(options.walk), turns - 1, presses);
    const std::string command =
        "valgrind --tool=callgrind --toggle-collect='drawFrame*' --callgrind-out-file='" + out.string() +
        "' '" + options.replay + "' --data '" + options.data + "' '" + script.string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return;
    double total = -1;
    std::istringstream lines(readText(out.string()));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0)
            total = std::strtod(line.c_str() + line.find(':') + 1, nullptr);
    std::string listing;
    std::FILE* pipe = popen(
        ("callgrind_annotate --inclusive=yes --threshold=100 '" + out.string() + "' 2>/dev/null").c_str(),
        "r");
    if (pipe != nullptr) {
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            listing += buffer;
        pclose(pipe);
    }
    const double clear = inclusiveCount(listing, "clearFrame");
    if (total < 0 || clear < 0)
        return;
    row.instructions = (total - clear) / static_cast<double>(turns);
    row.clearInstructions = clear / static_cast<double>(turns);
}

std::string timedemo(const Options& options)
{
    const std::string command = "'" + options.replay + "' --data '" + options.data + "' --timedemo '" +
                                options.walk + "' 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "not run";
    std::string last;
    char line[256];
    while (std::fgets(line, sizeof line, pipe) != nullptr)
        last = line;
    pclose(pipe);
    if (!last.empty() && last.back() == '\n')
        last.pop_back();
    return last;
}

// ---- Game folders of our own ----

bool run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

void copyAssets(const Options& options, const fs::path& dir, bool withLevel)
{
    fs::create_directories(dir);
    for (const char* name :
         {"wall.bmp", "Cour14.fnt", "laugh1.pcm", "explosi1.pcm", "test.bsp", "gegner.dat"})
        if (withLevel || std::strcmp(name, "test.bsp") != 0)
            fs::copy_file(fs::path(options.data) / name, dir / name, fs::copy_options::overwrite_existing);
}

// A ring: back and forth over 20 units, closing smoothly.
void writeRing(std::ostream& out, double x, double y)
{
    const int32_t x1 = static_cast<int32_t>(x) - 10, x2 = static_cast<int32_t>(x) + 10,
                  yi = static_cast<int32_t>(y);
    out << "2\n"
        << x1 << ' ' << yi << ' ' << (x2 + x1) << ' ' << (2 * yi) << " 0 0\n"
        << x2 << ' ' << yi << ' ' << (x1 + x2) << ' ' << (2 * yi) << " 0 0\n";
}

// A robot standing on one waypoint.
void writeStanding(std::ostream& out, int32_t x, int32_t y)
{
    out << "1\n" << x << ' ' << y << ' ' << 2 * x << ' ' << 2 * y << " 0 0\n";
}

// N robots spread over lanes inside the classic level, along the walk.
void writeSpreadRobots(const fs::path& path, int32_t count)
{
    struct Lane {
        double x1, x2, y;
    };
    const Lane lanes[] = {
        {175, 375, 305},   // the corridor to the hall
        {430, 700, 258},   // the hall, south of the middle column
        {485, 655, 440},   // the hall, north part
        {50, 1270, 625},   // the gallery, south of the colonnade
        {50, 1270, 695},   // the gallery, north of it
    };
    constexpr int32_t laneCount = 5;
    std::ofstream out(path);
    out << count << '\n';
    const int32_t perLane = (count + laneCount - 1) / laneCount;
    for (int32_t k = 0; k < count; ++k) {
        const Lane& lane = lanes[k % laneCount];
        const double t = (k / laneCount + 0.5) / perLane;
        writeRing(out, lane.x1 + t * (lane.x2 - lane.x1), lane.y);
    }
}

// N robots standing in a field ahead of the start, filling the start room's
// northern part (x 8..142, y 70..152): all of them in view of the player
// who sways left and right on the spot.
void writeStandingField(const fs::path& path, int32_t count)
{
    std::ofstream out(path);
    out << count << '\n';
    const int32_t across = std::max<int32_t>(1, static_cast<int32_t>(std::sqrt(count * 1.6)));
    const int32_t deep = (count + across - 1) / across;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t i = k % across, j = k / across;
        const int32_t x = 8 + (across == 1 ? 67 : i * 134 / (across - 1));
        const int32_t y = 152 - (deep == 1 ? 0 : j * 82 / (deep - 1));
        writeStanding(out, x, y);
    }
}

// In god mode, swaying 24 headings either way on the spot, ten times.
std::string swayScript()
{
    std::string text = "1 +g\n";
    for (int32_t i = 0; i < 10; ++i)
        text += "8 left\n16 right\n8 left\n";
    return text;
}

// ---- The full-screen wall frame and the plain fixed-point fill ----

constexpr int32_t frameWidth = 640;
constexpr int32_t frameHeight = 480;

// Where the classic level's start room shows one wall across the whole
// screen: 6.5 ahead of its north wall (y 160), facing it; the wall's top is
// above the screen and its foot below it.
constexpr double wallViewX = 45;
constexpr double wallViewY = 153.5;

// The pixels a frame's walls paint, one screen column at a time, for the
// plain fill: rows top..bottom - 1 of the column, texture column and 16.16
// row coordinate and step.
struct FillColumn {
    int32_t x = 0, top = 0, bottom = 0;
    int32_t textureColumn = 0;
    uint32_t v = 0, step = 0;
};

// The wall pieces of the last frame, left in the screen-range tree.
void collectPieces(Drawable* node, std::vector<WallPiece*>& pieces)
{
    for (; node != nullptr; node = node->right) {
        collectPieces(node->left, pieces);
        pieces.push_back(static_cast<WallPiece*>(node));
    }
}

// The columns the last frame's walls painted, as the renderer gathers them.
std::vector<FillColumn> paintedWallColumns(int64_t* pixels)
{
    std::vector<WallPiece*> pieces;
    collectPieces(rangeTreeRoot, pieces);
    std::vector<ColumnJob> jobs(maxColumnJobs);
    std::vector<FillColumn> columns;
    *pixels = 0;
    for (WallPiece* piece : pieces) {
        const int32_t n =
            gatherColumns(*piece, wallDetailStep(gameState.detailLevel), *gameState.wallTexture, jobs.data());
        for (int32_t i = 0; i < n; ++i) {
            const ColumnJob& job = jobs[i];
            for (int32_t c = 0; c < job.width; ++c) {
                FillColumn f;
                f.x = job.firstColumn + c;
                f.top = std::max(job.rowTop, 0);
                f.bottom = job.rowBottom;
                f.textureColumn = job.textureColumn;
                // Rounded down, so the fill never reaches texture row 500.
                f.step = static_cast<uint32_t>(std::min(job.vStep, 499.0) * 65536.0);
                f.v = static_cast<uint32_t>(std::min((f.top - job.rowTop) * job.vStep, 499.0) * 65536.0);
                columns.push_back(f);
                *pixels += f.bottom - f.top;
            }
        }
    }
    return columns;
}

// The plain fill: each column on its own from its first row down, the
// texture row in 16.16 fixed point stepped by a per-column constant, no
// division and no remainder per pixel.
void plainFill(uint8_t* frame, int32_t pitch, const uint8_t* texture, int32_t texturePitch,
               const std::vector<FillColumn>& columns)
{
    for (const FillColumn& c : columns) {
        const uint8_t* texel = texture + c.textureColumn;
        uint8_t* out = frame + static_cast<intptr_t>(c.top) * pitch + c.x;
        uint32_t v = c.v;
        for (int32_t y = c.top; y < c.bottom; ++y) {
            *out = texel[static_cast<intptr_t>(v >> 16) * texturePitch];
            out += pitch;
            v += c.step;
        }
    }
}

struct WallFrameRow {
    WallPath path = WallPath::plain;
    int32_t detail = 1;
    int64_t pixels = 0;
    PairResult frameToFill;   // the whole frame against clear + fill
    PairResult paintToFill;   // the painting step alone against the fill alone
};

// Frames at the full-screen wall place, through the game's steps.
void wallFrames(int32_t frames, StepTimes& t)
{
    for (int32_t i = 0; i < frames; ++i) {
        handleHeldKeys();
        drawFrameBySteps(t);
    }
}

int32_t paintingStep()
{
    for (int32_t i = 0; i < runningFrameStepCount; ++i)
        if (std::strcmp(runningFrameSteps[i].name, "painting") == 0)
            return i;
    return runningFrameStepCount - 1;
}

WallFrameRow measureWallFrame(WallPath path, int32_t detail, int32_t pairs, const fs::path& dir,
                              const std::string& shot)
{
    WallFrameRow row;
    row.path = path;
    row.detail = detail;
    useWallPath(path);
    if (chdir(dir.c_str()) != 0)
        return row;
    newGame(detail);
    headless::setHeldKeys({});     // no key left held from a walk
    gameState.wallCollision = 0;   // collision would push the player back to 11.5 from the wall
    player.x = wallViewX;
    player.y = wallViewY;
    StepTimes warm;
    wallFrames(3, warm);
    const std::vector<FillColumn> columns = paintedWallColumns(&row.pixels);
    if (!shot.empty()) {
        std::string error;
        if (!writePalettePng(shot, headless::frame(), headless::displayPalette(), &error))
            std::fprintf(stderr, "skeleton-bench: %s\n", error.c_str());
    }
    const Bitmap& texture = *gameState.wallTexture;
    constexpr int32_t frames = 20;
    const int32_t painting = paintingStep();
    std::vector<double> framePaint, fillAlone;
    const auto frameSide = [&] {
        StepTimes t;
        const double ns = timeNs([&] { wallFrames(frames, t); });
        framePaint.push_back(t.ns[painting]);
        return ns;
    };
    // The same frame buffer, cleared by the game's own clear, then filled.
    const auto fillSide = [&] {
        double total = 0, alone = 0;
        for (int32_t i = 0; i < frames; ++i) {
            total += timeNs([] { clearFrame(); });
            const DrawTarget& target = headless::frame();
            const double ns = timeNs([&] {
                plainFill(target.pixels, target.bytesPerLine, texture.pixels, texture.bytesPerLine, columns);
                keep(target.pixels[12345]);
            });
            total += ns;
            alone += ns;
        }
        fillAlone.push_back(alone);
        return total;
    };
    row.frameToFill = alternate(pairs, frameSide, fillSide);
    std::vector<double> ratios;
    for (size_t i = 0; i < framePaint.size(); ++i)
        ratios.push_back(framePaint[i] / fillAlone[i]);
    row.paintToFill = {spreadOf(framePaint), spreadOf(fillAlone), spreadOf(ratios)};
    for (Spread* s : {&row.frameToFill.a, &row.frameToFill.b, &row.paintToFill.a, &row.paintToFill.b}) {
        s->median /= frames;
        s->low /= frames;
        s->high /= frames;
    }
    return row;
}

// ---- Kernels: the clear, the fill of a whole screen, the conversion ----

struct Kernels {
    Spread clearNs, convertNs;
};

Kernels measureKernels(int32_t pairs)
{
    std::vector<uint8_t> frame(static_cast<size_t>(frameWidth) * frameHeight);
    uint32_t table[256];
    for (int32_t i = 0; i < 256; ++i)
        table[i] = 0xff000000u | (static_cast<uint32_t>(i) * 0x010203u);
    const int32_t pitch = frameWidth * 4 + 64;
    std::vector<uint8_t> screen(static_cast<size_t>(pitch) * frameHeight);
    std::vector<double> clears, converts;
    for (int32_t i = 0; i < pairs * 20; ++i) {
        clears.push_back(timeNs([&] {
            clearFrame();
            keep(headless::frame().pixels[4567]);
        }));
        converts.push_back(timeNs([&] {
            convertFrame(frame.data(), frameWidth, frameWidth, frameHeight, table, screen.data(), pitch);
            keep(screen[4567]);
        }));
    }
    return {spreadOf(clears), spreadOf(converts)};
}

// ---- Crowds: many robots against a few, alternating ----

struct CrowdRow {
    std::string scene;
    int32_t detail = 0;
    PairResult many;   // 1000 robots against 10
};

CrowdRow measureCrowd(const std::string& scene, const Script& script, int32_t detail, const fs::path& manyDir,
                      const fs::path& fewDir, int32_t pairs)
{
    CrowdRow row;
    row.scene = scene;
    row.detail = detail;
    const auto side = [&](const fs::path& dir) {
        return [&script, detail, dir] {
            if (chdir(dir.c_str()) != 0)
                return 0.0;
            return frameNsOnce(script, detail);
        };
    };
    side(manyDir)();   // warm
    row.many = alternate(pairs, side(manyDir), side(fewDir));
    return row;
}

// ---- Scaling: each world in its own process, for its own peak memory ----

struct ScaleResult {
    double frameNs[2] = {};   // detail 1, detail 2: median of five runs
    double resetMs = 0;
    long peakKb = 0;
};

// Runs this program again on its own for one world: a fresh process, so
// that its peak memory is that world's alone.
ScaleResult inChild(const fs::path& dir, const char* kind)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], 1);
        const std::string self = fs::read_symlink("/proc/self/exe").string();
        execl(self.c_str(), self.c_str(), "--measure-world", dir.c_str(), kind, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    ScaleResult r;
    if (read(fds[0], &r, sizeof r) != static_cast<ssize_t>(sizeof r))
        r = ScaleResult{};
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.peakKb = usage.ru_maxrss;
    return r;
}

// A full turn on the spot at the start, in god mode.
constexpr const char* spinScript = "1 +g\n121 left\n";

Script scriptFor(const Options& options, const std::string& kind)
{
    if (kind == "spin")
        return scriptOf(spinScript);
    if (kind == "sway")
        return scriptOf(swayScript());
    return loadScript(options.walk);
}

// The child's side of inChild: start-up, the fastest of three resets, then
// five runs of the script at detail 1 and 2; the figures written raw to stdout.
int measureWorldHere(const Options& options, const char* dir, const std::string& kind)
{
    const Script script = scriptFor(options, kind);
    if (chdir(dir) != 0)
        return 1;
    startGame();
    ScaleResult r;
    double best = 1e300;
    for (int32_t round = 0; round < 3; ++round)
        best = std::min(best, timeNs([] { resetWorld(); }) / 1e6);
    r.resetMs = best;
    for (const int32_t detail : {1, 2}) {
        std::vector<double> runs;
        for (int32_t round = 0; round < 5; ++round)
            runs.push_back(frameNsOnce(script, detail));
        r.frameNs[detail - 1] = spreadOf(runs).median;
    }
    return write(1, &r, sizeof r) == static_cast<ssize_t>(sizeof r) ? 0 : 1;
}

int64_t countLines(const fs::path& path)
{
    std::ifstream file(path);
    int64_t n = 0;
    for (std::string line; std::getline(file, line);)
        ++n;
    return n;
}

// ---- The display path ----

// The real display path's CPU per frame comes from a program of its own
// beside this one (or a script in the sources); its lines are shown as they are.
void displayRow(const Options& options)
{
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path program = self.parent_path() / "skeleton-bench-display";
    const fs::path script = fs::path(options.sourceDir) / "bench" / "display-cpu";
    std::string command;
    if (access(program.c_str(), X_OK) == 0)
        command = "'" + program.string() + "'";
    else if (access(script.c_str(), X_OK) == 0)
        command = "'" + script.string() + "'";
    std::printf("\nDisplay path, CPU per frame of the real game\n");
    if (command.empty()) {
        std::printf("  unavailable: neither %s nor %s is there\n", program.c_str(), script.c_str());
        return;
    }
    std::fflush(stdout);
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        std::printf("  unavailable: %s did not start\n", command.c_str());
        return;
    }
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr)
        std::printf("  %s", line);
    const int status = pclose(pipe);
    if (status != 0)
        std::printf("  (it ended with status %d)\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

// ---- The tables ----

void printSteps(const std::vector<DetailRow>& rows, const Script& walk)
{
    std::printf("Frame cost on the classic level along the walk (%s, %.0f frames),\n", BENCH_WALK_NAME,
                framesOf(walk));
    std::printf("the game's own frame steps; medians of %zu runs, us per frame\n",
                rows.front().stepNs[0].size());
    std::printf("  %-24s", "");
    for (const DetailRow& r : rows)
        std::printf("  %-22s", ("detail " + std::to_string(r.detail)).c_str());
    std::printf("\n  %-24s", "drawFrame");
    for (const DetailRow& r : rows)
        std::printf("  %-22s", showUs(r.frameNs).c_str());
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
        if (r.instructions > 0)
            std::printf("  %-22s", (std::to_string(r.instructions / 1e6).substr(0, 5) + "M").c_str());
        else
            std::printf("  %-22s", "n/a");
    std::printf("\n  %-24s", "  and the clear apart");
    for (const DetailRow& r : rows)
        if (r.clearInstructions > 0)
            std::printf("  %-22s", (std::to_string(r.clearInstructions / 1e6).substr(0, 5) + "M").c_str());
        else
            std::printf("  %-22s", "n/a");
    std::printf(
        "\n  (valgrind counts the clear's memset byte by byte: its count says nothing of its cost)\n");
}

void printWallFrames(const std::vector<WallFrameRow>& rows, int32_t pairs)
{
    std::printf("\nFull-screen wall frame against the plain 16.16 fill of the same pixels\n");
    std::printf("(6.5 from the start room's north wall; %" PRId64 " wall pixels at detail 1;\n",
                rows.empty() ? int64_t{0} : rows.front().pixels);
    std::printf(" %d A B pairs of 20 frames each; median [lowest-highest] of the pair ratios;\n", pairs);
    std::printf(" the game paints its walls by the %s path)\n", wallPathName(wallPath()));
    std::printf("  %-6s %-6s %-24s %-24s %-18s %-18s\n", "path", "detail", "frame", "clear + fill",
                "frame / fill", "painting / fill");
    for (const WallFrameRow& r : rows)
        std::printf("  %-6s %-6d %-24s %-24s %-18s %-18s\n", wallPathName(r.path), r.detail,
                    showUs(r.frameToFill.a).c_str(), showUs(r.frameToFill.b).c_str(),
                    showRatio(r.frameToFill.ratio).c_str(), showRatio(r.paintToFill.ratio).c_str());
}

void printCrowds(const std::vector<CrowdRow>& rows, int32_t pairs)
{
    std::printf("\nCrowds: 1000 robots against 10 (%d A B pairs of whole runs)\n", pairs);
    std::printf("  %-40s %-6s %-24s %-24s %-18s\n", "scene", "detail", "1000 robots", "10 robots",
                "1000 / 10");
    for (const CrowdRow& r : rows)
        std::printf("  %-40s %-6d %-24s %-24s %-18s\n", r.scene.c_str(), r.detail, showUs(r.many.a).c_str(),
                    showUs(r.many.b).c_str(), showRatio(r.many.ratio).c_str());
}

void printKernels(const Kernels& k)
{
    std::printf("\nKernels (medians)\n");
    std::printf("  %-58s %s\n", "clear alone (clearFrame: memset of the frame)", showUs(k.clearNs).c_str());
    std::printf("  %-58s %s\n", "8-bit -> 32-bit conversion of showFrame (256-entry table)",
                showUs(k.convertNs).c_str());
}

void printScaling(const Options& options, const fs::path& work)
{
    std::printf("\nScaling with walls (generated plans, a full turn on the spot at (50, 50))\n");
    std::printf("  %8s %8s %14s %14s %12s %14s %10s\n", "walls", "nodes", "d1 frame us", "d2 frame us",
                "reset ms", "reset us/node", "peak MB");
    for (const int64_t walls : {100, 1000, 10000, 100000}) {
        const fs::path dir = work / ("walls-" + std::to_string(walls));
        copyAssets(options, dir, false);
        std::ofstream(dir / "gegner.dat") << "1\n2\n40 80 100 160 0 0\n60 80 100 160 0 0\n";
        const std::string plan = (dir / "level.plan").string();
        if (!run("'" + options.bspc + "' --generate-plan " + std::to_string(walls) + " '" + plan + "'") ||
            !run("'" + options.bspc + "' '" + plan + "' -o '" + (dir / "test.bsp").string() + "'")) {
            std::printf("  %8" PRId64 "  skeleton-bspc failed\n", walls);
            continue;
        }
        const int64_t nodes = countLines(dir / "test.bsp");
        const ScaleResult r = inChild(dir, "spin");
        std::printf("  %8" PRId64 " %8" PRId64 " %14.1f %14.1f %12.2f %14.3f %10.1f\n", walls, nodes,
                    r.frameNs[0] / 1000, r.frameNs[1] / 1000, r.resetMs,
                    r.resetMs * 1000 / static_cast<double>(nodes), r.peakKb / 1024.0);
    }
    for (const bool massed : {false, true}) {
        std::printf(
            massed ? "\nScaling with robots massed in view (standing in the start room, the player swaying)\n"
                   : "\nScaling with robots spread through the level (on lanes along the walk)\n");
        std::printf("  %8s %14s %14s %12s %10s\n", "robots", "d1 frame us", "d2 frame us", "reset ms",
                    "peak MB");
        for (const int32_t robots : {1, 10, 100, 1000}) {
            const fs::path dir = work / ((massed ? "massed-" : "spread-") + std::to_string(robots));
            copyAssets(options, dir, true);
            if (massed)
                writeStandingField(dir / "gegner.dat", robots);
            else
                writeSpreadRobots(dir / "gegner.dat", robots);
            const ScaleResult r = inChild(dir, massed ? "sway" : "walk");
            std::printf("  %8d %14.1f %14.1f %12.2f %10.1f\n", robots, r.frameNs[0] / 1000,
                        r.frameNs[1] / 1000, r.resetMs, r.peakKb / 1024.0);
        }
    }
}

void stepsSection(const Options& options, const Script& walk, const fs::path& work)
{
    std::vector<DetailRow> rows;
    for (const int32_t detail : {1, 2, 4})
        rows.push_back(measureDetail(walk, detail, 5));
    if (options.callgrind && run("valgrind --version"))
        for (DetailRow& row : rows)
            callgrindInstructions(options, row, work);
    printSteps(rows, walk);
}

void wallSection(const Options& options, const fs::path& work)
{
    // One robot, standing behind the player, so that the game runs.
    const fs::path wallDir = work / "wall-frame";
    copyAssets(options, wallDir, true);
    {
        std::ofstream robots(wallDir / "gegner.dat");
        robots << "1\n";
        writeStanding(robots, 75, 20);
    }
    const WallPath best = wallPath();
    std::vector<WallFrameRow> wallRows;
    for (const WallPath path : {WallPath::plain, WallPath::sse2, WallPath::avx2})
        if (wallPathAvailable(path))
            for (const int32_t detail : {1, 2})
                wallRows.push_back(measureWallFrame(path, detail, options.pairs, wallDir,
                                                    path == best && detail == 1 ? options.wallShot : ""));
    useWallPath(best);
    printWallFrames(wallRows, options.pairs);
}

void crowdSection(const Options& options, const Script& walk, const fs::path& work)
{
    std::vector<CrowdRow> crowds;
    struct CrowdScene {
        const char* name;
        bool massed;
    };
    for (const CrowdScene scene : {CrowdScene{"walk, robots spread through the level", false},
                                   CrowdScene{"field of robots standing in view, swaying", true}}) {
        const fs::path many = work / (std::string(scene.massed ? "field" : "lanes") + "-1000");
        const fs::path few = work / (std::string(scene.massed ? "field" : "lanes") + "-10");
        for (const auto& [dir, count] : {std::pair{many, 1000}, std::pair{few, 10}}) {
            copyAssets(options, dir, true);
            if (scene.massed)
                writeStandingField(dir / "gegner.dat", count);
            else
                writeSpreadRobots(dir / "gegner.dat", count);
        }
        const Script script = scene.massed ? scriptOf(swayScript()) : walk;
        for (const int32_t detail : {1, 2})
            crowds.push_back(measureCrowd(scene.name, script, detail, many, few, options.pairs));
    }
    printCrowds(crowds, options.pairs);
}

bool parseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--no-callgrind") {
            options.callgrind = false;
        } else if (word == "--no-scaling") {
            options.scaling = false;
        } else if (word == "--only" && i + 1 < argc) {
            options.only = argv[++i];
            const char* const sections[] = {"steps", "walls", "crowds", "kernels", "display", "scaling"};
            if (std::find(std::begin(sections), std::end(sections), options.only) == std::end(sections)) {
                std::fprintf(stderr, "skeleton-bench: no section '%s'\n%s", options.only.c_str(), usage);
                return false;
            }
        } else if (word == "--wall-shot" && i + 1 < argc) {
            options.wallShot = fs::absolute(argv[++i]).string();
        } else if (word == "--data" && i + 1 < argc) {
            options.data = argv[++i];
        } else if (word == "--pairs" && i + 1 < argc) {
            options.pairs = std::atoi(argv[++i]);
            if (options.pairs < 5) {
                std::fprintf(stderr, "skeleton-bench: --pairs takes 5 or more\n%s", usage);
                return false;
            }
        } else {
            std::fprintf(stderr, "skeleton-bench: unknown option '%s'\n%s", word.c_str(), usage);
            return false;
        }
    }
    return true;
}

}   // namespace

int main(int argc, char** argv)
{
    Options options;
    if (argc == 4 && std::strcmp(argv[1], "--measure-world") == 0)
        return measureWorldHere(options, argv[2], argv[3]);
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("skeleton-bench %s\n", skeletonVersion);
        return 0;
    }
    if (!parseOptions(argc, argv, options))
        return 64;
    options.data = fs::absolute(options.data).string();
    if (access((fs::path(options.data) / "test.bsp").c_str(), R_OK) != 0) {
        std::fprintf(stderr, "skeleton-bench: no readable test.bsp in %s\n", options.data.c_str());
        return 66;
    }
    const fs::path work = fs::temp_directory_path() / ("skeleton-bench-" + std::to_string(getpid()));
    fs::create_directories(work);
    const Script walk = loadScript(options.walk);
    const int32_t pairs = options.pairs;

    if (chdir(options.data.c_str()) != 0) {
        std::fprintf(stderr, "skeleton-bench: cannot enter %s\n", options.data.c_str());
        return 66;
    }
    startGame();
    const auto wanted = [&options](const char* section) {
        return options.only.empty() || options.only == section;
    };
    if (wanted("steps"))
        stepsSection(options, walk, work);
    if (wanted("walls"))
        wallSection(options, work);
    if (wanted("crowds"))
        crowdSection(options, walk, work);
    if (wanted("kernels")) {
        if (chdir(options.data.c_str()) == 0)
            newGame(2);
        printKernels(measureKernels(pairs));
        std::printf("\nTimedemo of the walk: %s\n", timedemo(options).c_str());
    }
    if (wanted("display"))
        displayRow(options);
    if (options.scaling && wanted("scaling"))
        printScaling(options, work);
    std::error_code ignored;
    fs::remove_all(work, ignored);
    return 0;
}
