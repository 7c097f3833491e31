// The wall piece's columns byte for byte against the per-pixel loop, over
// thousands of random pieces, by every painting path this build and this
// processor have.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/assets.h"
#include "platform/frame.h"
#include "records/state.h"
#include "render/wallcolumns.h"
#include "render/wallpiece.h"
#include "render_fixture.h"

// Test names and failures name the path.
void PrintTo(WallPath path, std::ostream* out)
{
    *out << wallPathName(path);
}

namespace {

constexpr uint8_t guard = 250;
constexpr int32_t pad = 8;   // guard rows and columns around the frame

// A frame of some pitch inside guard bytes, made the frame being drawn.
struct PaddedFrame {
    int32_t pitch = 0;
    std::vector<uint8_t> bytes;
    DrawTarget target;
    DrawTarget* pointer = nullptr;

    PaddedFrame(int32_t framePitch) : pitch(framePitch)
    {
        bytes.assign(static_cast<size_t>(480 + 2 * pad) * pitch, guard);
        for (int32_t y = 0; y < 480; ++y)
            std::memset(inside() + y * pitch, 255, 640);
        target.pixels = inside();
        target.bytesPerLine = pitch;
        target.width = 640;
        target.height = 480;
        pointer = &target;
        gameState.drawTargetRef = &pointer;
    }
    uint8_t* inside() { return bytes.data() + pad * pitch + pad; }
};

// A texture of random texels with some pitch, so that a texel off by a row
// or a column shows.
struct RandomTexture {
    std::vector<uint8_t> bytes;
    Bitmap bitmap;

    RandomTexture(int32_t pitch, std::mt19937& random)
    {
        bytes.resize(static_cast<size_t>(pitch) * 500);
        std::uniform_int_distribution<int32_t> texel(0, 249);
        for (uint8_t& b : bytes)
            b = static_cast<uint8_t>(texel(random));
        bitmap.width = 800;
        bitmap.height = 500;
        bitmap.bytesPerLine = pitch;
        bitmap.pixels = bytes.data();
    }
};

// Draws random pieces with the game's draw and with the reference, in
// batches on the same frame, and compares every byte after each batch.
// Returns how many texels needed the remainder.
int64_t compareRandomPieces(int32_t framePitch, int32_t texturePitch, int32_t pieces, uint32_t seed)
{
    std::mt19937 random(seed);
    RandomTexture texture(texturePitch, random);
    gameState.wallTexture = &texture.bitmap;
    PaddedFrame frame(framePitch);
    std::vector<uint8_t> expected = frame.bytes;
    uint8_t* const expectedInside = expected.data() + pad * framePitch + pad;

    std::uniform_int_distribution<int32_t> column(-40, 680);
    std::uniform_int_distribution<int32_t> narrow(0, 9);
    std::uniform_int_distribution<int32_t> bottomRow(-60, 2500);
    std::uniform_int_distribution<int32_t> topRow(-700, 300);
    std::uniform_int_distribution<int32_t> shape(0, 9);
    std::uniform_int_distribution<int32_t> detailPick(0, 3);
    std::uniform_real_distribution<double> texU(-3000, 9000);
    std::uniform_real_distribution<double> depth(6, 1200);
    const int32_t details[] = {1, 2, 4, 3};   // 3 draws as 4

    int64_t wrapped = 0;
    constexpr int32_t batch = 6;
    for (int32_t done = 0; done < pieces; done += batch) {
        rewindWallPieces();
        for (int32_t k = 0; k < batch; ++k) {
            const int32_t detail = details[detailPick(random)];
            gameState.detailLevel = detail;
            int32_t a = column(random);
            int32_t b = column(random);
            int32_t bottomA = bottomRow(random);
            int32_t bottomB = bottomRow(random);
            int32_t topA = topRow(random);
            int32_t topB = topRow(random);
            switch (shape(random)) {
            case 0:
                b = a;
                break;   // one column
            case 1:
                b = a + narrow(random);
                break;   // a few columns
            case 2:
                bottomB = bottomA;
                topB = topA;
                break;   // level edges
            case 3:
                topA = topB = -100000 - narrow(random);
                a = b = a / 2 + 200;
                break;   // far above the screen
            case 4:
                bottomA = bottomB = 470 + narrow(random);
                break;   // bottom on the screen
            default:
                break;
            }
            WallPiece* piece =
                makeWallPiece(std::min(a, b), std::max(a, b), bottomA, topA, bottomB, topB, nullptr,
                              texU(random), texU(random), depth(random), depth(random));
            referenceWallDraw(*piece, detail, texture.bitmap, expectedInside, framePitch, &wrapped);
            piece->draw();
        }
        if (frame.bytes != expected) {
            ADD_FAILURE() << "frame pitch " << framePitch << " texture pitch " << texturePitch << ": pieces "
                          << done << " to " << done + batch - 1 << " differ";
            return wrapped;
        }
    }
    return wrapped;
}

// Runs a test by one painting path and puts the path in use back after it.
class WallColumnsExactTest : public RenderTest, public ::testing::WithParamInterface<WallPath> {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        before = wallPath();
        if (!useWallPath(GetParam()))
            GTEST_SKIP() << wallPathName(GetParam()) << " is not in this build or not on this processor";
    }
    void TearDown() override
    {
        useWallPath(before);
        RenderTest::TearDown();
    }
    WallPath before = WallPath::plain;
};

TEST_P(WallColumnsExactTest, EveryByteMatchesThePerPixelLoop)
{
    struct Layout {
        int32_t framePitch;
        int32_t texturePitch;
        int32_t pieces;
    };
    // Odd pitches on both sides; a texture pitch beyond 16 bits takes the
    // column-at-a-time path.
    const Layout layouts[] = {
        {640 + 2 * pad, 800, 1500},
        {659, 801, 900},
        {1031, 1279, 900},
        {656, 40009, 300},
    };
    int64_t wrapped = 0;
    uint32_t seed = 7001;
    for (const Layout& layout : layouts)
        wrapped += compareRandomPieces(layout.framePitch, layout.texturePitch, layout.pieces, seed++);
    EXPECT_GT(wrapped, 0) << "no texel needed the remainder: the wrap-around rows went untested";
}

// A piece from column xStart to xEnd, near at one end and far at the other,
// its edges and texture coordinates at random.
WallPiece widePiece(std::mt19937& random, int32_t xStart, int32_t xEnd)
{
    std::uniform_int_distribution<int32_t> bottomRow(250, 2000);
    std::uniform_int_distribution<int32_t> topRow(-400, 239);
    std::uniform_real_distribution<double> texU(0, 4000);
    WallPiece piece;
    piece.xStart = xStart;
    piece.xEnd = xEnd;
    piece.bottomStart = bottomRow(random);
    piece.bottomEnd = bottomRow(random);
    piece.topStart = topRow(random);
    piece.topEnd = topRow(random);
    piece.uStart = texU(random);
    piece.uEnd = texU(random);
    piece.depthStart = 6.5;
    piece.depthEnd = 400;
    return piece;
}

// The columns of pieces on one random texture, painted onto two screens of
// white: by the plain loop and by the path in use.
struct TwoScreens {
    explicit TwoScreens(std::mt19937& random) : texture(800, random) {}

    // The piece's columns at the detail level; how many there are.
    int32_t gather(WallPiece piece, int32_t detail)
    {
        return gatherColumns(piece, detail, texture.bitmap, jobs.data());
    }
    void paintPlain(int32_t count) { paintColumnsPlain(jobs.data(), count, whiteScreen(plain)); }
    void paint(int32_t count) { paintColumns(jobs.data(), count, whiteScreen(painted)); }

    Surfaces whiteScreen(std::vector<uint8_t>& screen)
    {
        std::fill(screen.begin(), screen.end(), 255);
        return Surfaces{screen.data(), 640, texture.bitmap.pixels, 800};
    }

    RandomTexture texture;
    std::vector<ColumnJob> jobs = std::vector<ColumnJob>(maxColumnJobs);
    std::vector<uint8_t> plain = std::vector<uint8_t>(640 * 480);
    std::vector<uint8_t> painted = std::vector<uint8_t>(640 * 480);
};

// Pieces across most of the screen, near at one end and far at the other,
// gathered and painted by the path against the plain loop: there the
// kernels' shared rows do most of the work.
TEST_P(WallColumnsExactTest, GatheredColumnsOfWidePiecesMatchThePlainLoop)
{
    std::mt19937 random(99);
    TwoScreens screens(random);
    for (int32_t round = 0; round < 40; ++round) {
        for (const int32_t detail : {1, 2, 4}) {
            const int32_t count =
                screens.gather(widePiece(random, round % 3 == 0 ? 0 : round * 7, 639 - round * 3), detail);
            screens.paintPlain(count);
            screens.paint(count);
            ASSERT_EQ(screens.painted, screens.plain) << "round " << round << " detail " << detail;
        }
    }
}

// The same columns written only from a first row down and to a shortened
// bottom, as the last painter cuts them round what robots paint later: each
// path writes the rows the whole columns write there, and nothing above.
TEST_P(WallColumnsExactTest, ColumnsCutToTheirRowsMatchTheWholeColumns)
{
    std::mt19937 random(313);
    TwoScreens screens(random);
    const std::vector<uint8_t>& whole = screens.plain;
    const std::vector<uint8_t>& cut = screens.painted;
    std::vector<ColumnJob>& jobs = screens.jobs;
    std::uniform_int_distribution<int32_t> row(0, 479);
    for (int32_t round = 0; round < 40; ++round) {
        for (const int32_t detail : {1, 2, 4}) {
            const int32_t count = screens.gather(widePiece(random, round * 5, 639 - round * 2), detail);
            screens.paintPlain(count);
            // Neighbours keep the same cut now and then, so that the kernels
            // still find rows to share.
            int32_t first = row(random);
            int32_t end = first + row(random);
            for (int32_t i = 0; i < count; ++i) {
                if (i % 3 == 0) {
                    first = row(random);
                    end = first + row(random);
                }
                jobs[i].firstRow = first;
                jobs[i].rowBottom = std::min(jobs[i].rowBottom, end);
            }
            screens.paint(count);
            for (int32_t i = 0; i < count; ++i) {
                const ColumnJob& job = jobs[i];
                for (int32_t y = 0; y < 480; ++y) {
                    const bool written = y >= job.firstRow && y >= job.rowTop && y < job.rowBottom;
                    for (int32_t x = job.firstColumn; x < job.firstColumn + job.width; ++x)
                        ASSERT_EQ(cut[y * 640 + x], written ? whole[y * 640 + x] : 255)
                            << "round " << round << " detail " << detail << " column " << x << " row " << y;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, WallColumnsExactTest,
                         ::testing::Values(WallPath::plain, WallPath::sse2, WallPath::avx2),
                         [](const ::testing::TestParamInfo<WallPath>& info) {
                             return std::string(wallPathName(info.param));
                         });

// The draw takes the SSE2 kernel where the build has it; a build with the
// plain walls only has the plain loop.
TEST(WallPaths, TheDrawUsesTheSse2KernelWhereBuilt)
{
#if defined(SKELETON_PLAIN_WALLS)
    EXPECT_FALSE(wallPathAvailable(WallPath::sse2));
    EXPECT_FALSE(wallPathAvailable(WallPath::avx2));
    EXPECT_EQ(wallPath(), WallPath::plain);
#else
    EXPECT_EQ(wallPath(), wallPathAvailable(WallPath::sse2) ? WallPath::sse2 : WallPath::plain);
#endif
    EXPECT_TRUE(wallPathAvailable(WallPath::plain));
}

}   // namespace
