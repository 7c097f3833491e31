// The wall piece's texture columns: detail levels, edges of the screen and of the texture.
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "platform/common/softkit.h"
#include "records/state.h"
#include "render/coverage.h"
#include "render/wallpiece.h"
#include "render_fixture.h"

namespace {

// Draws single wall pieces and reads the frame back, where 255 means the pixel was not touched.
// One test compares random pieces with a plain reference drawing; the others use coordinates that
// can be worked out by hand. The detail level is set before draw(), and loops rewind the piece
// pool before making more pieces. The guarded variant puts marker bytes around texture and frame,
// so that a stray read or write shows.
class WallColumnsTest : public RenderTest {
protected:
    // The bottom row comes before the top row at each end. With the default equal depths u changes
    // evenly from column to column, so expected texels follow from plain division.
    static WallPiece* piece(int32_t xStart, int32_t xEnd, int32_t bottomStart, int32_t topStart,
                            int32_t bottomEnd, int32_t topEnd, double uStart, double uEnd,
                            double depthStart = 100, double depthEnd = 100)
    {
        return makeWallPiece(xStart, xEnd, bottomStart, topStart, bottomEnd, topEnd, nullptr, uStart, uEnd,
                             depthStart, depthEnd);
    }

    // A texture whose texel tells the texture column it came from (column / 4).
    void useColumnTexture()
    {
        // Values run from 0 to 199, so a texel cannot be mistaken for the 255 of an untouched
        // pixel.
        for (int32_t r = 0; r < 500; ++r)
            for (int32_t c = 0; c < 800; ++c)
                texturePixels[r * 800 + c] = static_cast<uint8_t>(c / 4);
    }

    static std::vector<int32_t> rowOf(int32_t y, int32_t from, int32_t to)
    {
        std::vector<int32_t> row;
        for (int32_t x = from; x <= to; ++x)
            row.push_back(pixel(x, y));
        return row;
    }
};

TEST_F(WallColumnsTest, MatchesThePlainColumnLoopAtEveryDetail)
{
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int32_t> column(0, 639);
    // Bottoms begin at 240, where tops end: a piece may be empty but never upside down, and both
    // ranges run past the screen.
    std::uniform_int_distribution<int32_t> bottomRow(240, 1900);
    std::uniform_int_distribution<int32_t> topRow(-27, 240);
    std::uniform_real_distribution<double> texU(0, 5000);
    std::uniform_real_distribution<double> depth(6, 1000);
    for (int32_t detail : {1, 2, 4}) {
        gameState.detailLevel = detail;
        for (int32_t round = 0; round < 60; ++round) {
            clearTo(255);
            std::vector<uint8_t> expected(640 * 480, 255);
            rewindWallPieces();
            int32_t a = column(random);
            int32_t b = column(random);
            // One-column pieces are forced in, since random ends rarely meet and such a piece has
            // no width to divide by.
            if (round % 5 == 0)
                b = a;
            WallPiece* p =
                piece(std::min(a, b), std::max(a, b), bottomRow(random), topRow(random), bottomRow(random),
                      topRow(random), texU(random), texU(random), depth(random), depth(random));
            // The reference has to run first: draw() may exchange the ends stored in the piece.
            referenceWallDraw(*p, detail, texture, expected.data(), 640);
            p->draw();
            ASSERT_TRUE(std::equal(expected.begin(), expected.end(), softKit().target.pixels))
                << "detail " << detail << " round " << round;
        }
    }
}

TEST_F(WallColumnsTest, Detail4OnASevenColumnPieceRightward)
{
    useColumnTexture();
    gameState.detailLevel = 4;
    // u grows by 633 / 6 = 105.5 a column, so column 104 has u 422 and texel 422 / 4 = 105. The
    // group of four from 104 would reach 107 and is cut at 106.
    WallPiece* p = piece(100, 106, 300, 200, 300, 200, 0, 633);
    p->draw();
    // Computed at 100 (u 0) and 104 (u 422); copied into 101-103 and 105-106.
    EXPECT_EQ(rowOf(250, 99, 107), (std::vector<int32_t>{255, 0, 0, 0, 0, 105, 105, 105, 255}));
    EXPECT_EQ(pixel(100, 199), 255);
    EXPECT_EQ(pixel(103, 200), 0);
    EXPECT_EQ(pixel(106, 299), 105);
    EXPECT_EQ(pixel(106, 300), 255);
}

TEST_F(WallColumnsTest, Detail4OnASevenColumnPieceLeftward)
{
    useColumnTexture();
    gameState.detailLevel = 4;
    WallPiece* p = piece(100, 106, 300, 200, 310, 200, 0, 633);
    p->draw();
    // The lower bottom is at 106: the walk starts there and keeps the ends exchanged.
    EXPECT_EQ(p->xStart, 106);
    EXPECT_EQ(p->xEnd, 100);
    EXPECT_EQ(p->bottomStart, 310);
    EXPECT_EQ(p->uStart, 633.0);
    // Unlike the walk's ends, firstX and lastX stay the left and right edges, which the
    // screen-range tree compares.
    EXPECT_EQ(p->firstX, 100);
    EXPECT_EQ(p->lastX, 106);
    // Computed at 106 (u 633) and 102 (u 211).
    EXPECT_EQ(rowOf(250, 99, 107), (std::vector<int32_t>{255, 52, 52, 52, 158, 158, 158, 158, 255}));
    // Four columns leftward from 102 would reach 99, so this column shows that the last group is
    // cut.
    for (int32_t y = 0; y < 480; ++y) {
        EXPECT_EQ(pixel(99, y), 255);
        EXPECT_EQ(pixel(107, y), 255);
    }
}

TEST_F(WallColumnsTest, Detail2CopiesOneColumnTowardTheEnd)
{
    useColumnTexture();
    gameState.detailLevel = 2;
    // u grows by 100 a column: columns 100, 102 and 104 get u 0, 200 and 400, hence texels 0, 50
    // and 100.
    WallPiece* p = piece(100, 104, 300, 200, 300, 200, 0, 400);
    p->draw();
    EXPECT_EQ(rowOf(250, 99, 105), (std::vector<int32_t>{255, 0, 0, 50, 50, 100, 255}));
}

TEST_F(WallColumnsTest, AOneColumnPieceDrawsOnlyItsColumn)
{
    for (int32_t detail : {1, 2, 4}) {
        gameState.detailLevel = detail;
        clearTo(255);
        rewindWallPieces();
        piece(300, 300, 300, 200, 300, 200, 10, 10)->draw();
        for (int32_t y = 0; y < 480; ++y) {
            EXPECT_EQ(pixel(299, y), 255);
            EXPECT_EQ(pixel(301, y), 255);
            // The top row is drawn and the bottom row is not. The test needs texels other than 255
            // in texture column 10.
            EXPECT_EQ(pixel(300, y) != 255, y >= 200 && y < 300) << y;
        }
    }
}

TEST_F(WallColumnsTest, ABottomBelowTheScreenStopsAtRow478)
{
    WallPiece* p = piece(10, 20, 600, 100, 600, 100, 0, 0);
    p->draw();
    // vStep is 500 / 500: row y shows texture row y - 100, cut off at the screen.
    EXPECT_EQ(pixel(15, 478), testTexel(378, 0));
    EXPECT_EQ(pixel(15, 100), testTexel(0, 0));
    EXPECT_EQ(pixel(15, 479), 255);
    EXPECT_EQ(pixel(15, 99), 255);
}

TEST_F(WallColumnsTest, ATopAboveTheScreenKeepsTheTextureRows)
{
    WallPiece* p = piece(10, 10, 380, -20, 380, -20, 0, 0);
    p->draw();
    // 500 texture rows over 400 screen rows give 1.25. The 20 rows above the screen still advance
    // v, so row 0 shows texture row 25.
    const double vStep = 500.0 / (380.0 - -20.0);
    double v = 0;
    for (int32_t y = -20; y < 380; ++y) {
        if (y >= 0) {
            ASSERT_EQ(pixel(10, y), testTexel(static_cast<int32_t>(v) % 500, 0)) << y;
        }
        v += vStep;
    }
    EXPECT_EQ(pixel(10, 380), 255);
}

TEST_F(WallColumnsTest, EqualTopAndBottomDrawNothing)
{
    // The height is 0, so a step of 500 / height has no usable value here.
    piece(10, 30, 200, 200, 200, 200, 0, 100)->draw();
    for (int32_t x = 0; x < 640; ++x)
        for (int32_t y = 0; y < 480; ++y)
            ASSERT_EQ(pixel(x, y), 255);
}

// A texture with guard bytes all round and a frame with guard bytes all
// round: nothing outside either is read or written.
class GuardedWallTest : public WallColumnsTest {
protected:
    static constexpr uint8_t guard = GuardedFrame::guard;
    static constexpr int32_t pad = 64;

    void SetUp() override
    {
        WallColumnsTest::SetUp();
        guardedTexture.assign((500 + 2 * pad) * (800 + 2 * pad), guard);
        for (int32_t r = 0; r < 500; ++r)
            for (int32_t c = 0; c < 800; ++c)
                guardedTexture[(r + pad) * (800 + 2 * pad) + c + pad] = testTexel(r, c);
        texture.bytesPerLine = 800 + 2 * pad;
        texture.pixels = guardedTexture.data() + pad * (800 + 2 * pad) + pad;
        frame.install();
    }

    bool anyGuardDrawn() const
    {
        // A read from the texture's border copies a guard byte into the frame. This can be told
        // apart only while no texel and no blank pixel has the guard's value.
        for (int32_t y = 0; y < 480; ++y)
            for (int32_t x = 0; x < 640; ++x)
                if (frame.at(x, y) == guard)
                    return true;
        return false;
    }

    std::vector<uint8_t> guardedTexture;
    GuardedFrame frame;
};

TEST_F(GuardedWallTest, TextureCoordinatesOfAnySizeStayInTheTexture)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 3e9 and -3e9 do not fit in 32 bits, and NaN and infinity have no integer value, so
    // converting them directly to a column would be undefined.
    const double cases[][2] = {
        {-1000, -10}, {-0.5, 0.5}, {1e300, -1e300}, {3e9, 5e9}, {-3e9, 2e9}, {nan, 10}, {inf, -inf},
    };
    for (int32_t detail : {1, 2, 4}) {
        gameState.detailLevel = detail;
        for (const auto& u : cases) {
            rewindWallPieces();
            piece(0, 639, 470, 10, 300, 150, u[0], u[1], 6, 40)->draw();
            piece(639, 0, 470, -10, 300, 150, u[0], u[1], 6, 40)->draw();
        }
    }
    EXPECT_FALSE(anyGuardDrawn());
    EXPECT_TRUE(frame.guardsIntact());
}

TEST_F(GuardedWallTest, NegativeTextureColumnsContinueLeftOfColumnZero)
{
    // useColumnTexture() fills texturePixels at 800 bytes a row, so the texture must point there
    // instead of at the guarded copy. Its rows are alike: the result tells the column, not the
    // row.
    texture.pixels = texturePixels.data();   // plain layout again
    texture.bytesPerLine = 800;
    useColumnTexture();
    piece(100, 102, 300, 200, 300, 200, -4, 4, 1, 1)->draw();
    // u -4 reads column 796, u 0 column 0, u 4 column 4.
    EXPECT_EQ(frame.at(100, 250), 796 / 4);
    EXPECT_EQ(frame.at(101, 250), 0);
    EXPECT_EQ(frame.at(102, 250), 1);
}

TEST_F(GuardedWallTest, PiecesBeyondTheScreenWriteOnlyInsideIt)
{
    for (int32_t detail : {1, 2, 4}) {
        gameState.detailLevel = detail;
        rewindWallPieces();
        // The first two pieces cross both side edges, one given from each end; the last two lie
        // wholly left and right of the screen.
        piece(-50, 700, 2000, -500, 100, 50, 0, 800)->draw();
        piece(700, -50, 2000, -40, 2500, -30, 0, 800)->draw();
        piece(-100, -20, 400, 100, 400, 100, 0, 800)->draw();
        piece(650, 660, 400, 100, 400, 100, 0, 800)->draw();
    }
    EXPECT_TRUE(frame.guardsIntact());
    for (int32_t x = 0; x < 640; ++x)
        EXPECT_EQ(frame.at(x, 479), 255) << x;   // row 479 untouched
}

}   // namespace
