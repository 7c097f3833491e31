// BSP traversal, wall projection and the cut against the coverage list.
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "records/screen.h"
#include "records/state.h"
#include "render/coverage.h"
#include "render/wallpiece.h"
#include "render_fixture.h"

namespace {

using Spans = std::vector<std::pair<int32_t, int32_t>>;

class CoverageTest : public RenderTest {
protected:
    // The coverage list from left to right, checking the back links.
    static Spans spans()
    {
        Spans result;
        const CoverageSpan* previous = nullptr;
        for (const CoverageSpan* s = coverageHead; s != nullptr; s = s->next) {
            EXPECT_EQ(s->prev, previous);
            result.emplace_back(s->first, s->last);
            previous = s;
        }
        return result;
    }

    // The pieces made this frame, in the order they were made.
    static std::vector<WallPiece*> pieces()
    {
        std::vector<WallPiece*> result;
        for (WallPiece* p = gameState.wallPieceChain; p != gameState.wallPieceCursor; p = p->poolNext)
            result.push_back(p);
        return result;
    }

    static std::vector<std::pair<int32_t, int32_t>> pieceRuns()
    {
        std::vector<std::pair<int32_t, int32_t>> result;
        for (const WallPiece* p : pieces())
            result.emplace_back(p->firstX, p->lastX);
        return result;
    }

    static int32_t spansTaken()
    {
        int32_t count = 0;
        for (CoverageSpan* s = gameState.coverageSpanChain; s != gameState.coverageSpanCursor;
             s = s->poolNext)
            ++count;
        return count;
    }
};

constexpr int32_t lim = projectionLimit;

TEST_F(CoverageTest, FocalLengthIsJustUnder320)
{
    EXPECT_NEAR(focalLength(), 319.99999993, 1e-8);
    EXPECT_LT(focalLength(), 320.0);
}

TEST_F(CoverageTest, ResetCoverageMakesTheTwoSentinels)
{
    EXPECT_EQ(spans(), (Spans{{-lim, -1}, {640, lim}}));
    EXPECT_EQ(coverageHead, gameState.coverageSpanChain);
    EXPECT_EQ(coverageHead->next, gameState.coverageSpanChain->poolNext);
    EXPECT_EQ(spansTaken(), 2);
    EXPECT_EQ(screenFull, 0);
}

TEST_F(CoverageTest, ResetCoverageWithoutTwoSpansEndsWithCode3)
{
    CoverageSpan only;
    gameState.coverageSpanChain = &only;
    EXPECT_EXIT(resetCoverage(), ::testing::ExitedWithCode(3), "^$");
}

TEST_F(CoverageTest, OneWallFacingThePlayer)
{
    BspNode wall = makeNode(-50, 100, 50, 100, 0, -1, 0, 800);
    traverseBsp(&wall);
    ASSERT_EQ(pieceRuns(), (std::vector<std::pair<int32_t, int32_t>>{{161, 479}}));
    const WallPiece* piece = pieces()[0];
    EXPECT_EQ(piece->xStart, 161);
    EXPECT_EQ(piece->xEnd, 479);
    EXPECT_EQ(piece->bottomStart, 335);   // 240 - trunc(-95.99999998)
    EXPECT_EQ(piece->topStart, 225);      // 240 - trunc(15.99999999)
    EXPECT_EQ(piece->bottomEnd, 335);
    EXPECT_EQ(piece->topEnd, 225);
    EXPECT_EQ(piece->uStart, 0.0);
    EXPECT_EQ(piece->uEnd, 800.0);
    EXPECT_EQ(piece->depthStart, 100.0);
    EXPECT_EQ(piece->depthEnd, 100.0);
    EXPECT_EQ(piece->segment, &wall);
    EXPECT_EQ(rangeTreeRoot, piece);
    EXPECT_EQ(spans(), (Spans{{-lim, -1}, {161, 479}, {640, lim}}));
    EXPECT_EQ(screenFull, 0);
}

TEST_F(CoverageTest, AWallIsSeenOnlyFromItsFront)
{
    BspNode away = makeNode(-50, 100, 50, 100, 0, 1);   // faces away from the player
    traverseBsp(&away);
    EXPECT_TRUE(pieces().empty());

    placePlayer(0, 100, 0);   // exactly on the line of a wall facing the player
    BspNode onLine = makeNode(-50, 100, 50, 100, 0, -1);
    traverseBsp(&onLine);
    EXPECT_TRUE(pieces().empty());
}

TEST_F(CoverageTest, ANullRootDrawsNothing)
{
    traverseBsp(nullptr);
    EXPECT_TRUE(pieces().empty());
    EXPECT_EQ(rangeTreeRoot, nullptr);
}

TEST_F(CoverageTest, WallsWithTheirFrontInsideTheViewConeAreNotProjected)
{
    // Its normal lies within 45 degrees of the view; the player is in front.
    BspNode wall = makeNode(-100, 20, -300, 120, 1, 2);
    interpolationEnds.xs1 = 12345;
    traverseBsp(&wall);
    EXPECT_EQ(interpolationEnds.xs1, 12345);
    addWallSegment(&wall);   // projected directly it lands left of the screen
    EXPECT_NE(interpolationEnds.xs1, 12345);
    EXPECT_TRUE(pieces().empty());
}

// The far wall of a corridor with its two side walls, which reach behind the
// near plane and past both edges of the screen.
struct Corridor {
    BspNode far = makeNode(-20, 400, 20, 400, 0, -1, 0, 800);
    BspNode left = makeNode(-20, 0, -20, 400, 1, 0, 0, 800);
    BspNode right = makeNode(20, 0, 20, 400, -1, 0, 0, 800);
    BspNode beyond = makeNode(-50, 500, 50, 500, 0, -1);   // hidden behind the far wall
    Corridor()
    {
        far.front = &left;
        left.front = &right;
        far.back = &beyond;
    }
};

TEST_F(CoverageTest, CorridorFillsTheScreenNearestFirst)
{
    Corridor level;
    traverseBsp(&level.far);
    ASSERT_EQ(pieceRuns(), (std::vector<std::pair<int32_t, int32_t>>{{335, 639}, {0, 305}, {306, 334}}));
    EXPECT_EQ(screenFull, 1);
    EXPECT_EQ(spans(), (Spans{{-lim, lim}}));

    const std::vector<WallPiece*> made = pieces();
    // The right wall: clipped at depth 6, its ends exchanged, cut at the sentinel.
    EXPECT_EQ(made[0]->segment, &level.right);
    EXPECT_EQ(made[0]->bottomStart, 263);
    EXPECT_EQ(made[0]->topStart, 237);
    EXPECT_EQ(made[0]->uStart, 800.0);
    EXPECT_EQ(made[0]->depthStart, 400.0);
    EXPECT_EQ(interpolationEnds.xs1, 305);   // the far wall was the last projected
    // The left wall reaches past column 0: its piece starts there.
    EXPECT_EQ(made[1]->segment, &level.left);
    EXPECT_EQ(made[1]->bottomEnd, 263);
    EXPECT_EQ(made[1]->uEnd, 800.0);
    EXPECT_EQ(made[2]->segment, &level.far);

    // The tree: right wall at the root, the left wall left of it, the far wall between.
    EXPECT_EQ(rangeTreeRoot, made[0]);
    EXPECT_EQ(made[0]->left, made[1]);
    EXPECT_EQ(made[1]->right, made[2]);
}

TEST_F(CoverageTest, ClippedEndTakesTheNearPlaneAndItsTextureCoordinate)
{
    // End 1 behind the plane, the wall straight ahead: u from the depths.
    BspNode straight = makeNode(20, 0, 20, 400, -1, 0, 0, 800);
    addWallSegment(&straight);
    // After the exchange the clipped end is end 2.
    EXPECT_EQ(interpolationEnds.z2, 6.0);
    EXPECT_EQ(interpolationEnds.u2, 0 + (800.0 - 0) * (6.0 - 0) / (400.0 - 0));
    EXPECT_EQ(interpolationEnds.xs2, 1386);

    // End 1 behind, lateral change: u follows the lateral position.
    RenderTest::SetUp();
    BspNode slanted = makeNode(-10, 5, 10, 50, 45, -20, 0, 800);
    addWallSegment(&slanted);
    const double x1 = -10 + (10.0 - -10.0) * (6.0 - 5.0) / (50.0 - 5.0);
    EXPECT_EQ(interpolationEnds.z1, 6.0);
    EXPECT_EQ(interpolationEnds.u1, 0 + (800.0 - 0) * (x1 - -10.0) / (10.0 - -10.0));
    EXPECT_EQ(interpolationEnds.xs1, static_cast<int32_t>(x1 * focalLength() / 6.0) + 320);

    // End 2 behind with both ends at the same lateral position.
    RenderTest::SetUp();
    BspNode receding = makeNode(5, 50, 5, 2, -1, 0, 0, 800);
    addWallSegment(&receding);
    EXPECT_EQ(interpolationEnds.z2, 6.0);
    EXPECT_EQ(interpolationEnds.u2, 0 + (800.0 - 0) * (6.0 - 50.0) / (2.0 - 50.0));
}

TEST_F(CoverageTest, AnEndExactlyAtDepth6IsNotClipped)
{
    BspNode wall = makeNode(-10, 6, 10, 50, 44, -20, 3, 800);
    addWallSegment(&wall);
    EXPECT_EQ(interpolationEnds.z1, 6.0);
    EXPECT_EQ(interpolationEnds.u1, 3.0);
    EXPECT_EQ(interpolationEnds.xs1, -213);   // trunc(-533.33) + 320
    ASSERT_EQ(pieces().size(), 1u);
    EXPECT_EQ(pieces()[0]->firstX, 0);
}

TEST_F(CoverageTest, AWallBehindTheNearPlaneMakesNothing)
{
    BspNode wall = makeNode(-50, 5.5, 50, 5.5, 0, -1);
    interpolationEnds.xs1 = 777;
    addWallSegment(&wall);
    EXPECT_TRUE(pieces().empty());
    EXPECT_EQ(interpolationEnds.xs1, 777);
    EXPECT_EQ(spansTaken(), 2);
}

TEST_F(CoverageTest, WallsOffTheScreenFallInsideTheSentinels)
{
    BspNode leftOff = makeNode(-400, 100, -200, 100, 0, -1);
    BspNode rightOff = makeNode(200, 100, 400, 100, 0, -1);
    addWallSegment(&leftOff);
    addWallSegment(&rightOff);
    EXPECT_TRUE(pieces().empty());
    EXPECT_EQ(spans(), (Spans{{-lim, -1}, {640, lim}}));
}

TEST_F(CoverageTest, AWallCrossingTheLeftEdgeGrowsTheSentinel)
{
    BspNode wall = makeNode(-200, 100, 0, 100, 0, -1, 0, 800);
    addWallSegment(&wall);
    EXPECT_EQ(interpolationEnds.xs1, -319);
    ASSERT_EQ(pieceRuns(), (std::vector<std::pair<int32_t, int32_t>>{{0, 320}}));
    const WallPiece* piece = pieces()[0];
    EXPECT_EQ(piece->uStart, interpolateAt(0).u);
    EXPECT_NEAR(piece->uStart, 800.0 * 319 / 639, 1e-9);
    EXPECT_EQ(piece->uEnd, 800.0);
    EXPECT_EQ(spans(), (Spans{{-lim, 320}, {640, lim}}));
    EXPECT_EQ(spansTaken(), 2);   // no new span
}

TEST_F(CoverageTest, AWallAcrossSeveralCoveredRunsFillsEachFreeRun)
{
    BspNode near1 = makeNode(-40, 100, -30, 100, 0, -1);
    BspNode near2 = makeNode(-10, 100, 0, 100, 0, -1);
    BspNode near3 = makeNode(20, 100, 30, 100, 0, -1);
    BspNode far = makeNode(-100, 200, 100, 200, 0, -1, 0, 800);
    for (BspNode* node : {&near1, &near2, &near3})
        addWallSegment(node);
    EXPECT_EQ(spans(), (Spans{{-lim, -1}, {193, 225}, {289, 320}, {383, 415}, {640, lim}}));
    addWallSegment(&far);

    const std::vector<WallPiece*> made = pieces();
    ASSERT_EQ(made.size(), 7u);
    const std::vector<std::pair<int32_t, int32_t>> expected = {{161, 192},
                                                               {226, 288},
                                                               {321, 382},
                                                               {416, 479}};
    for (size_t i = 0; i < expected.size(); ++i) {
        const WallPiece* piece = made[3 + i];
        EXPECT_EQ(piece->firstX, expected[i].first);
        EXPECT_EQ(piece->lastX, expected[i].second);
        EXPECT_EQ(piece->bottomStart, 287);
        EXPECT_EQ(piece->topEnd, 233);
        EXPECT_NEAR(piece->uStart, 800.0 * (expected[i].first - 161) / 318, 1e-9);
        EXPECT_NEAR(piece->uEnd, 800.0 * (expected[i].second - 161) / 318, 1e-9);
    }
    EXPECT_EQ(spans(), (Spans{{-lim, -1}, {161, 479}, {640, lim}}));
    EXPECT_EQ(spansTaken(), 6);   // sentinels, three near walls, the far wall's own
}

TEST_F(CoverageTest, WallsTouchingACoveredRunJoinIt)
{
    BspNode middle = makeNode(-50, 100, 50, 100, 0, -1);
    addWallSegment(&middle);   // [161, 479]
    const int32_t taken = spansTaken();

    BspNode rightAfter = makeNode(50.1, 100, 80, 100, 0, -1);   // xs1 = 480
    addWallSegment(&rightAfter);
    EXPECT_EQ(pieceRuns().back(), (std::pair<int32_t, int32_t>{480, 575}));
    EXPECT_EQ(spansTaken(), taken);   // the span grew
    EXPECT_EQ(spans(), (Spans{{-lim, -1}, {161, 575}, {640, lim}}));

    BspNode endsBefore = makeNode(-80, 100, -50.01, 100, 0, -1);   // xs2 = 160
    addWallSegment(&endsBefore);
    EXPECT_EQ(pieceRuns().back(), (std::pair<int32_t, int32_t>{65, 160}));
    EXPECT_EQ(spans(), (Spans{{-lim, -1}, {65, 575}, {640, lim}}));

    BspNode hidden = makeNode(-40, 200, 40, 200, 0, -1);
    const size_t before = pieces().size();
    addWallSegment(&hidden);
    EXPECT_EQ(pieces().size(), before);
}

TEST_F(CoverageTest, ASingleColumnWallMakesOneOneColumnPiece)
{
    BspNode wall = makeNode(1, 100, 1.6, 150, 50, -0.6, 10, 20);
    addWallSegment(&wall);
    ASSERT_EQ(pieceRuns(), (std::vector<std::pair<int32_t, int32_t>>{{323, 323}}));
    EXPECT_EQ(interpolationEnds.xs1, interpolationEnds.xs2);
    const TextureDepth at = interpolateAt(323);   // t = 1
    EXPECT_EQ(at.z, 1.0 / (1.0 / interpolationEnds.z1 +
                           (1.0 / interpolationEnds.z2 - 1.0 / interpolationEnds.z1) * 1.0));
}

TEST_F(CoverageTest, InterpolationIsPerspectiveCorrect)
{
    interpolationEnds = {100, 10.0, 0.0, 300, 30.0, 600.0};
    const TextureDepth middle = interpolateAt(200);
    // Halfway on the screen is a quarter of the way along the wall.
    EXPECT_NEAR(middle.z, 15.0, 1e-12);
    EXPECT_NEAR(middle.u, 150.0, 1e-12);
    EXPECT_EQ(interpolateAt(100).u, 0.0);
}

TEST_F(CoverageTest, ClosingTheLastFreeColumnSetsScreenFull)
{
    BspNode left = makeNode(-400, 100, 0, 100, 0, -1);
    BspNode right = makeNode(0.4, 100, 400, 100, 0, -1);
    addWallSegment(&left);
    EXPECT_EQ(screenFull, 0);
    addWallSegment(&right);
    EXPECT_EQ(screenFull, 1);
    EXPECT_EQ(spans(), (Spans{{-lim, lim}}));
    EXPECT_EQ(pieceRuns(), (std::vector<std::pair<int32_t, int32_t>>{{0, 320}, {321, 639}}));
}

TEST_F(CoverageTest, ANewSpanWithoutPoolEndsWithCode3)
{
    BspNode middle = makeNode(-50, 100, 50, 100, 0, -1);
    gameState.coverageSpanCursor = nullptr;
    EXPECT_EXIT(addWallSegment(&middle), ::testing::ExitedWithCode(3), "^$");
    // A wall that only grows a span needs none.
    BspNode edge = makeNode(-400, 100, 0, 100, 0, -1);
    addWallSegment(&edge);
    EXPECT_EQ(pieces().size(), 1u);
}

TEST_F(CoverageTest, HugeCoordinatesStayWithinTheSentinels)
{
    // Ends projected far beyond any column are held inside the sentinels.
    BspNode wide = makeNode(-2147483647.0, 100, 2147483647.0, 100, 0, -1, 0, 800);
    addWallSegment(&wide);
    EXPECT_EQ(interpolationEnds.xs1, -lim);
    EXPECT_EQ(interpolationEnds.xs2, lim);
    EXPECT_EQ(pieceRuns(), (std::vector<std::pair<int32_t, int32_t>>{{0, 639}}));
    EXPECT_EQ(screenFull, 1);

    // An end seen almost edge-on, far away to the side.
    RenderTest::SetUp();
    BspNode edgeOn = makeNode(-2000000000.0, 6.5, 10, 6.5, 0, -1);
    addWallSegment(&edgeOn);
    EXPECT_EQ(interpolationEnds.xs1, -lim);
    EXPECT_EQ(interpolationEnds.xs2, 812);   // trunc(492.3) + 320
    EXPECT_EQ(pieceRuns(), (std::vector<std::pair<int32_t, int32_t>>{{0, 639}}));

    // Ends that are not numbers leave the wall out.
    RenderTest::SetUp();
    BspNode broken = makeNode(std::numeric_limits<double>::quiet_NaN(), 100, 50, 100, 0, -1);
    addWallSegment(&broken);
    EXPECT_TRUE(pieces().empty());
    EXPECT_EQ(spans(), (Spans{{-lim, -1}, {640, lim}}));
}

}   // namespace
