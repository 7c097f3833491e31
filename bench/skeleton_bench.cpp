// skeleton-bench: frame cost by stage on the shipped level beside the limit kernel, the display
// conversion, the timedemo, and how frame, load and memory grow with walls and robots.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "output.h"
#include "platform/assets.h"
#include "platform/frame.h"
#include "platform/framework.h"
#include "platform/headless/headless.h"
#include "platform/sdl/display.h"
#include "records/state.h"
#include "render/coverage.h"
#include "render/drawable.h"
#include "render/draworder.h"
#include "script.h"
#include "shell/frame.h"
#include "shell/game.h"
#include "sim/combat.h"
#include "sim/motion.h"
#include "sim/patrol.h"
#include "version.h"
#include "world/reset.h"
#include "world/robots.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Paths {
    std::string data = BENCH_DATA_DIR;
    std::string walk = BENCH_WALK_SCRIPT;
    std::string replay = BENCH_REPLAY;
    std::string bspc = BENCH_BSPC;
    bool callgrind = true;
    bool scaling = true;
};

double nsBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::nano>(b - a).count();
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

// ---- The stages of one frame, called in the order drawFrame calls them ----

enum Stage { clearStage, simStage, traversalStage, hudStage, orderStage, wallStage, robotStage, finishStage, stageCount };
const char* const stageNames[stageCount] = {"clear", "robots move + sight", "BSP traversal", "HUD text",
                                            "draw order", "wall columns", "robot faces", "crosshair + show"};

struct StageTimes {
    double ns[stageCount] = {};
    int64_t frames = 0;
    int64_t paintedPixels = 0;   // pixels not left in the clear colour
};

// The texture uses no index 255, so whatever is not 255 was painted.
int64_t countPainted(const DrawTarget& target)
{
    int64_t painted = 0;
    for (int32_t y = 0; y < target.height; ++y) {
        const uint8_t* row = target.pixels + static_cast<size_t>(y) * target.bytesPerLine;
        for (int32_t x = 0; x < target.width; ++x)
            painted += row[x] != 255 ? 1 : 0;
    }
    return painted;
}

void drawHudTexts()
{
    char text[64];
    setDrawColor(252);
    std::snprintf(text, sizeof text, "fps - %d", fpsShown);
    drawTextAt(10, 10, text);
    setDrawColor(254);
    std::snprintf(text, sizeof text, "Life - %d", player.life);
    drawTextAt(500, 10, text);
    std::snprintf(text, sizeof text, "Robots - %d/%d", gameState.robotsLeft, gameState.robotsTotal);
    drawTextAt(500, 25, text);
}

// drawInOrder, with each drawable's paint timed by its kind.
void paintInOrder(StageTimes& t)
{
    while (drawQueueHead != nullptr) {
        const Clock::time_point start = Clock::now();
        drawQueueHead->draw();
        t.ns[drawQueueHead->kind() == 0 ? wallStage : robotStage] += nsBetween(start, Clock::now());
        for (DrawLink* link = drawQueueHead->successors; link != nullptr; link = link->next) {
            Drawable* target = link->target;
            target->predecessorCount -= 1;
            if (target->predecessorCount == 0 && target->visible != 0) {
                drawQueueTail->drawNext = target;
                drawQueueTail = target;
                target->drawNext = nullptr;
            }
        }
        drawQueueHead = drawQueueHead->drawNext;
    }
}

// One frame of a running game, stage by stage; the same pixels as drawFrame.
void drawFrameByStages(StageTimes& t)
{
    Clock::time_point mark = Clock::now();
    auto lap = [&](Stage stage) {
        const Clock::time_point now = Clock::now();
        t.ns[stage] += nsBetween(mark, now);
        mark = now;
    };
    clearFrame();
    lap(clearStage);
    ++frameCount;
    const int32_t now = millisecondClock();
    if (now - gameState.fpsTime > 1000) {
        gameState.fpsTime = now;
        fpsShown = frameCount;
        frameCount = 0;
    }
    moveRobots();
    updateRobotSight();
    lap(simStage);
    rewindWallPieces();
    rangeTreeRoot = nullptr;
    resetCoverage();
    traverseBsp(gameState.bspRoot);
    lap(traversalStage);
    drawHudTexts();
    lap(hudStage);
    buildDrawOrder();
    rewindDrawLinks();
    lap(orderStage);
    paintInOrder(t);
    mark = Clock::now();
    drawCrosshair();
    if (player.fireDelay > 0)
        --player.fireDelay;
    showFrame(1);
    lap(finishStage);
    ++t.frames;
    t.paintedPixels += countPainted(headless::frame());
}

// ---- Walking a script through the game by hand ----

Script loadScript(const std::string& path)
{
    const ScriptParse parsed = parseScript(readText(path));
    if (!parsed.ok) {
        std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), parsed.errorLine, parsed.error.c_str());
        std::exit(1);
    }
    return parsed.script;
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

bool gameOver()
{
    return player.life <= 0 || gameState.robotsLeft <= 0;
}

// Runs the script's turns; `draw` makes each frame. Returns the frame hashes.
template <typename Draw>
std::vector<uint64_t> walkScript(const Script& script, int32_t detail, Draw draw, double* drawNs = nullptr)
{
    newGame(detail);
    std::vector<uint64_t> hashes;
    size_t cursor = 0;
    int64_t firstTurn = 1;
    for (int64_t turn = 1;; ++turn) {
        const ScriptLine* line = lineForTurn(script, turn, &cursor, &firstTurn);
        if (line == nullptr)
            break;
        headless::setClock(static_cast<int32_t>(turn * 16));
        if (turn == firstTurn)
            for (const int32_t code : line->presses)
                if (code != 27 && code != 116)   // no quitting, and the detail level stays
                    onKeyDown(InputEvent{static_cast<uint32_t>(code)});
        headless::setHeldKeys(line->held);
        handleHeldKeys();
        const Clock::time_point start = Clock::now();
        draw();
        if (drawNs != nullptr)
            *drawNs += nsBetween(start, Clock::now());
        hashes.push_back(hashFrame(headless::frame()));
    }
    return hashes;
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

// ---- The limit and the display conversion ----

constexpr int32_t width = 640;
constexpr int32_t height = 480;

// Clear, then every pixel once from a texture column: 16.16 fixed-point rows
// stepped by a per-column constant, no division and no modulo per pixel.
void limitKernel(uint8_t* frame, const uint8_t* texture, int32_t texturePitch, const int32_t* columns,
                 const uint32_t* steps)
{
    std::memset(frame, 255, static_cast<size_t>(width) * height);
    for (int32_t x = 0; x < width; ++x) {
        const uint8_t* texel = texture + columns[x];
        const uint32_t step = steps[x];
        uint32_t v = 0;
        uint8_t* out = frame + x;
        for (int32_t y = 0; y < height; ++y) {
            *out = texel[static_cast<size_t>(v >> 16) * texturePitch];
            out += width;
            v += step;
        }
    }
}

// The same work with eight neighbouring columns advanced side by side: each
// row writes eight adjacent bytes, the columns' row counters independent.
void limitKernelWide(uint8_t* frame, const uint8_t* texture, int32_t texturePitch, const int32_t* columns,
                     const uint32_t* steps)
{
    std::memset(frame, 255, static_cast<size_t>(width) * height);
    constexpr int32_t lanes = 8;
    for (int32_t x0 = 0; x0 < width; x0 += lanes) {
        uint32_t v[lanes] = {};
        uint8_t* out = frame + x0;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t c = 0; c < lanes; ++c) {
                out[c] = texture[columns[x0 + c] + static_cast<size_t>(v[c] >> 16) * texturePitch];
                v[c] += steps[x0 + c];
            }
            out += width;
        }
    }
}

// The straightforward column: double stepping and a modulo on every pixel.
void naiveKernel(uint8_t* frame, const uint8_t* texture, int32_t texturePitch, const int32_t* columns)
{
    std::memset(frame, 255, static_cast<size_t>(width) * height);
    for (int32_t x = 0; x < width; ++x) {
        const uint8_t* texel = texture + columns[x];
        const double step = 500.0 / (height + x % 7);
        double v = 0;
        uint8_t* out = frame + x;
        for (int32_t y = 0; y < height; ++y) {
            *out = texel[static_cast<size_t>(static_cast<int32_t>(v) % 500) * texturePitch];
            out += width;
            v += step;
        }
    }
}

// The fastest of `rounds` runs of `body`, in nanoseconds.
template <typename Body>
double fastest(int32_t rounds, Body body)
{
    double best = 1e300;
    for (int32_t r = 0; r < rounds; ++r) {
        const Clock::time_point start = Clock::now();
        body();
        best = std::min(best, nsBetween(start, Clock::now()));
    }
    return best;
}

struct Kernels {
    double limitNs = 0, limitColumnNs = 0, limitWideNs = 0, naiveNs = 0, convertNs = 0, clearNs = 0;
};

Kernels measureKernels()
{
    const Bitmap& texture = *gameState.wallTexture;
    std::vector<uint8_t> frame(static_cast<size_t>(width) * height);
    std::vector<int32_t> columns(width);
    std::vector<uint32_t> steps(width);
    for (int32_t x = 0; x < width; ++x) {
        columns[x] = (x * 5) % 800;
        steps[x] = static_cast<uint32_t>((500u << 16) / static_cast<uint32_t>(height + x % 7));
    }
    Kernels k;
    k.limitColumnNs = fastest(300, [&] {
        limitKernel(frame.data(), texture.pixels, texture.bytesPerLine, columns.data(), steps.data());
        keep(frame[12345]);
    });
    k.limitWideNs = fastest(300, [&] {
        limitKernelWide(frame.data(), texture.pixels, texture.bytesPerLine, columns.data(), steps.data());
        keep(frame[12345]);
    });
    k.limitNs = std::min(k.limitColumnNs, k.limitWideNs);   // the least this picture can cost
    k.naiveNs = fastest(300, [&] {
        naiveKernel(frame.data(), texture.pixels, texture.bytesPerLine, columns.data());
        keep(frame[12345]);
    });
    k.clearNs = fastest(300, [&] {
        std::memset(frame.data(), 255, frame.size());
        keep(frame[12345]);
    });
    uint32_t table[256];
    for (int32_t i = 0; i < 256; ++i)
        table[i] = 0xff000000u | (static_cast<uint32_t>(i) * 0x010203u);
    const int32_t pitch = width * 4 + 64;
    std::vector<uint8_t> screen(static_cast<size_t>(pitch) * height);
    k.convertNs = fastest(300, [&] {
        convertFrame(frame.data(), width, width, height, table, screen.data(), pitch);
        keep(screen[4567]);
    });
    return k;
}

// ---- Frame cost on the shipped level ----

struct DetailRow {
    int32_t detail = 0;
    double frameNs = 0;     // drawFrame itself, per frame
    StageTimes stages;      // the same frames, stage by stage
    bool samePixels = false;
    double instructions = -1;
};

DetailRow measureDetail(const Script& walk, int32_t detail)
{
    DetailRow row;
    row.detail = detail;
    double best = 1e300;
    std::vector<uint64_t> real;
    for (int32_t round = 0; round < 3; ++round) {
        double ns = 0;
        real = walkScript(walk, detail, [] { drawFrame(); }, &ns);
        best = std::min(best, ns / static_cast<double>(real.size()));
    }
    row.frameNs = best;
    StageTimes stages;
    std::vector<uint64_t> staged;
    for (int32_t round = 0; round < 3; ++round) {
        StageTimes t;
        staged = walkScript(walk, detail, [&t] {
            if (gameOver())
                drawFrame();
            else
                drawFrameByStages(t);
        });
        double total = 0, bestTotal = 0;
        for (const double ns : t.ns)
            total += ns;
        for (const double ns : stages.ns)
            bestTotal += ns;
        if (round == 0 || total < bestTotal)
            stages = t;
    }
    row.stages = stages;
    row.samePixels = staged == real;
    return row;
}

// Instructions per drawFrame through callgrind, on the first 200 turns of the walk.
double callgrindInstructions(const Paths& paths, int32_t detail, const fs::path& work)
{
    const fs::path script = work / ("callgrind-" + std::to_string(detail) + ".txt");
    const fs::path out = work / ("callgrind-" + std::to_string(detail) + ".out");
    std::string text = detail == 1 ? "1 +t +t\n" : detail == 4 ? "1 +t\n" : "1\n";
    const Script walk = loadScript(paths.walk);
    int64_t turns = 1;
    for (const ScriptLine& line : walk.lines) {
        const int64_t n = std::min<int64_t>(line.turns, 200 - turns);
        if (n <= 0)
            break;
        text += std::to_string(n);
        for (const int32_t code : line.held)
            text += code == 72 ? " up" : code == 80 ? " down" : code == 75 ? " left" : code == 77 ? " right" : " fire";
        for (const int32_t code : line.presses)
            if (code == 103)
                text += " +g";
        text += "\n";
        turns += n;
    }
    std::ofstream(script) << text;
    const std::string command = "valgrind --tool=callgrind --toggle-collect='drawFrame*' --callgrind-out-file='" +
                                out.string() + "' '" + paths.replay + "' --data '" + paths.data + "' '" +
                                script.string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return -1;
    std::istringstream lines(readText(out.string()));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0)
            return std::strtod(line.c_str() + line.find(':') + 1, nullptr) / static_cast<double>(turns);
    return -1;
}

std::string timedemo(const Paths& paths)
{
    const std::string command =
        "'" + paths.replay + "' --data '" + paths.data + "' --timedemo '" + paths.walk + "' 2>/dev/null";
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

// ---- Scaling: each world in its own process, for its own peak memory ----

struct ScaleResult {
    double frameNs = 0;
    double resetMs = 0;
    long peakKb = 0;
    int32_t frames = 0;
};

// A ring: back and forth over 20 units, closing smoothly.
void writeRing(std::ostream& out, double x, double y)
{
    const int32_t x1 = static_cast<int32_t>(x) - 10, x2 = static_cast<int32_t>(x) + 10, yi = static_cast<int32_t>(y);
    out << "2\n" << x1 << ' ' << yi << ' ' << (x2 + x1) << ' ' << (2 * yi) << " 0 0\n"
        << x2 << ' ' << yi << ' ' << (x1 + x2) << ' ' << (2 * yi) << " 0 0\n";
}

// N robots spread over lanes inside the shipped level, along the walk.
void writeShippedRobots(const fs::path& path, int32_t count)
{
    struct Lane {
        double x1, x2, y;
    };
    const Lane lanes[] = {
        {175, 375, 305},     // the corridor to the hall
        {430, 700, 258},     // the hall, south of the middle column
        {485, 655, 440},     // the hall, north part
        {50, 1270, 625},     // the gallery, south of the colonnade
        {50, 1270, 695},     // the gallery, north of it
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

// Start-up, then the fastest of three resets, then the frames of `script`.
ScaleResult measureWorld(const Script& script)
{
    startGame();
    ScaleResult r;
    double best = 1e300;
    for (int32_t round = 0; round < 3; ++round) {
        const Clock::time_point start = Clock::now();
        resetWorld();
        best = std::min(best, nsBetween(start, Clock::now()) / 1e6);
    }
    r.resetMs = best;
    double fastestNs = 1e300;
    for (int32_t round = 0; round < 2; ++round) {
        double ns = 0;
        const std::vector<uint64_t> frames = walkScript(script, 2, [] { drawFrame(); }, &ns);
        r.frames = static_cast<int32_t>(frames.size());
        fastestNs = std::min(fastestNs, ns / static_cast<double>(frames.size()));
    }
    r.frameNs = fastestNs;
    return r;
}

// A full turn on the spot at the start, in god mode.
constexpr const char* spinScript = "1 +g\n121 left\n";

bool run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

void copyAssets(const Paths& paths, const fs::path& dir, bool withLevel)
{
    fs::create_directories(dir);
    for (const char* name : {"wall.bmp", "Cour14.fnt", "laugh1.pcm", "explosi1.pcm", "test.bsp", "gegner.dat"})
        if (withLevel || std::strcmp(name, "test.bsp") != 0)
            fs::copy_file(fs::path(paths.data) / name, dir / name, fs::copy_options::overwrite_existing);
}

int64_t countLines(const fs::path& path)
{
    std::ifstream file(path);
    int64_t n = 0;
    for (std::string line; std::getline(file, line);)
        ++n;
    return n;
}

// ---- The table ----

void printDetailTable(const std::vector<DetailRow>& rows, const Kernels& k)
{
    std::printf("Frame cost on the shipped level, the walk of tests/replay/scenes/walk.txt (%" PRId64 " frames)\n",
                rows.front().stages.frames);
    std::printf("  %-22s", "us per frame");
    for (const DetailRow& r : rows)
        std::printf("  detail %d", r.detail);
    std::printf("\n  %-22s", "drawFrame");
    for (const DetailRow& r : rows)
        std::printf("  %8.1f", r.frameNs / 1000);
    for (int32_t s = 0; s < stageCount; ++s) {
        std::printf("\n    %-20s", stageNames[s]);
        for (const DetailRow& r : rows)
            std::printf("  %8.1f", r.stages.ns[s] / static_cast<double>(r.stages.frames) / 1000);
    }
    std::printf("\n  %-22s", "same pixels by stages");
    for (const DetailRow& r : rows)
        std::printf("  %8s", r.samePixels ? "yes" : "NO");
    std::printf("\n  %-22s", "instructions/frame");
    for (const DetailRow& r : rows)
        if (r.instructions > 0)
            std::printf("  %7.2fM", r.instructions / 1e6);
        else
            std::printf("  %8s", "n/a");
    std::printf("\n  %-22s", "frame / limit");
    for (const DetailRow& r : rows)
        std::printf("  %7.2fx", r.frameNs / k.limitNs);
    std::printf("\n  %-22s", "painted pixels/frame");
    for (const DetailRow& r : rows)
        std::printf("  %8.0f", static_cast<double>(r.stages.paintedPixels) / static_cast<double>(r.stages.frames));
    // The limit for the pixels these frames really paint: the clear, plus the
    // limit's cost per pixel for each painted one.
    std::printf("\n  %-22s", "frame / limit, painted");
    for (const DetailRow& r : rows) {
        const double painted = static_cast<double>(r.stages.paintedPixels) / static_cast<double>(r.stages.frames);
        const double limit = k.clearNs + (k.limitNs - k.clearNs) * painted / (width * height);
        std::printf("  %7.2fx", r.frameNs / limit);
    }
    std::printf("\n\nKernels (fastest of 300)\n");
    std::printf("  %-58s %8.1f us\n", "clear alone (memset of the frame)", k.clearNs / 1000);
    std::printf("  %-58s %8.1f us\n", "limit, one column at a time: clear + every pixel, 16.16",
                k.limitColumnNs / 1000);
    std::printf("  %-58s %8.1f us\n", "limit, eight columns side by side", k.limitWideNs / 1000);
    std::printf("  %-58s %8.1f us\n", "limit used above (the faster)", k.limitNs / 1000);
    std::printf("  %-58s %8.1f us  (%.2fx the limit)\n", "naive: double rows with % 500 on every pixel",
                k.naiveNs / 1000, k.naiveNs / k.limitNs);
    std::printf("  %-58s %8.1f us  (%.2fx the limit)\n", "8-bit -> 32-bit conversion of showFrame (256-entry table)",
                k.convertNs / 1000, k.convertNs / k.limitNs);
}

// The child's side of inChild: one world, its figures written raw to stdout.
int measureWorldHere(const Paths& paths, const char* dir, const std::string& kind)
{
    const Script script = kind == "spin" ? parseScript(spinScript).script : loadScript(paths.walk);
    if (chdir(dir) != 0)
        return 1;
    const ScaleResult r = measureWorld(script);
    return write(1, &r, sizeof r) == static_cast<ssize_t>(sizeof r) ? 0 : 1;
}

}  // namespace

constexpr char benchUsage[] = "usage: skeleton-bench [--data DIR] [--no-callgrind] [--no-scaling]\n"
                              "       skeleton-bench --help | --version\n";

int main(int argc, char** argv)
{
    Paths paths;
    if (argc == 4 && std::strcmp(argv[1], "--measure-world") == 0)
        return measureWorldHere(paths, argv[2], argv[3]);
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--no-callgrind")
            paths.callgrind = false;
        else if (word == "--no-scaling")
            paths.scaling = false;
        else if (word == "--data" && i + 1 < argc)
            paths.data = argv[++i];
        else if (word == "--help") {
            std::printf("%s\nTimes the frame's stages, the kernels, the timedemo and the scaling with\n"
                        "walls and robots, and prints the table. Figures only.\n",
                        benchUsage);
            return 0;
        } else if (word == "--version") {
            std::printf("skeleton-bench %s\n", skeletonVersion);
            return 0;
        } else {
            std::fprintf(stderr, "skeleton-bench: unknown option %s\n%s", word.c_str(), benchUsage);
            return 64;
        }
    }
    paths.data = fs::absolute(paths.data).string();
    const fs::path work = fs::temp_directory_path() / ("skeleton-bench-" + std::to_string(getpid()));
    fs::create_directories(work);
    const Script walk = loadScript(paths.walk);

    if (chdir(paths.data.c_str()) != 0) {
        std::fprintf(stderr, "skeleton-bench: cannot enter %s\n", paths.data.c_str());
        return 1;
    }
    startGame();
    std::vector<DetailRow> rows;
    for (const int32_t detail : {1, 2, 4})
        rows.push_back(measureDetail(walk, detail));
    const Kernels kernels = measureKernels();
    if (paths.callgrind && run("valgrind --version"))
        for (DetailRow& row : rows)
            row.instructions = callgrindInstructions(paths, row.detail, work);
    printDetailTable(rows, kernels);
    std::printf("\nTimedemo of the walk: %s\n", timedemo(paths).c_str());

    if (paths.scaling) {
        std::printf("\nScaling with walls (generated plans, a full turn on the spot at (50, 50), detail 2)\n");
        std::printf("  %8s %8s %12s %12s %12s %10s\n", "walls", "nodes", "frame us", "reset ms", "reset us/node",
                    "peak MB");
        for (const int64_t walls : {100, 1000, 10000, 100000}) {
            const fs::path dir = work / ("walls-" + std::to_string(walls));
            copyAssets(paths, dir, false);
            std::ofstream(dir / "gegner.dat") << "1\n2\n40 80 100 160 0 0\n60 80 100 160 0 0\n";
            const std::string plan = (dir / "level.plan").string();
            if (!run("'" + paths.bspc + "' --generate-plan " + std::to_string(walls) + " '" + plan + "'") ||
                !run("'" + paths.bspc + "' '" + plan + "' -o '" + (dir / "test.bsp").string() + "'")) {
                std::printf("  %8" PRId64 "  skeleton-bspc failed\n", walls);
                continue;
            }
            const int64_t nodes = countLines(dir / "test.bsp");
            const ScaleResult r = inChild(dir, "spin");
            std::printf("  %8" PRId64 " %8" PRId64 " %12.1f %12.2f %12.3f %10.1f\n", walls, nodes, r.frameNs / 1000,
                        r.resetMs, r.resetMs * 1000 / static_cast<double>(nodes), r.peakKb / 1024.0);
        }
        std::printf("\nScaling with robots (the shipped level and walk, robots on lanes along it, detail 2)\n");
        std::printf("  %8s %12s %12s %10s\n", "robots", "frame us", "reset ms", "peak MB");
        for (const int32_t robots : {1, 10, 100, 1000}) {
            const fs::path dir = work / ("robots-" + std::to_string(robots));
            copyAssets(paths, dir, true);
            writeShippedRobots(dir / "gegner.dat", robots);
            const ScaleResult r = inChild(dir, "walk");
            std::printf("  %8d %12.1f %12.2f %10.1f\n", robots, r.frameNs / 1000, r.resetMs, r.peakKb / 1024.0);
        }
    }
    std::error_code ignored;
    fs::remove_all(work, ignored);
    return 0;
}
