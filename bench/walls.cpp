// A frame whose walls cover the whole screen against the plain 16.16
// fixed-point fill of exactly the pixels its walls paint, for each wall path
// at detail 1 and 2.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <unistd.h>

#include "folders.h"
#include "gamerun.h"
#include "platform/assets.h"
#include "platform/common/palettepng.h"
#include "platform/frame.h"
#include "records/state.h"
#include "render/wallcolumns.h"
#include "render/wallpiece.h"
#include "script/output.h"
#include "sections.h"

namespace fs = std::filesystem;

namespace {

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
    row.paintToFill = {spreadOf(framePaint), spreadOf(fillAlone), spreadOf(ratios), framePaint, fillAlone};
    for (Spread* s : {&row.frameToFill.a, &row.frameToFill.b, &row.paintToFill.a, &row.paintToFill.b}) {
        s->median /= frames;
        s->low /= frames;
        s->high /= frames;
    }
    return row;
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

}   // namespace

void wallSection(const Options& options, const fs::path& work)
{
    // One robot, standing behind the player, so that the game runs.
    const fs::path wallDir = work / "wall-frame";
    copyAssets(options.data, wallDir, true);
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
