// The draw order: robots linked with the wall pieces they share columns with.
#include <vector>

#include <gtest/gtest.h>

#include "records/state.h"
#include "render/coverage.h"
#include "render/draworder.h"
#include "render/pools.h"
#include "render/wallpiece.h"
#include "render_fixture.h"
#include "world/robots.h"

namespace {

class DrawOrderTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        robotA.nextRobot = nullptr;
        robotB.nextRobot = nullptr;
    }

    static std::vector<Drawable*> queue()
    {
        std::vector<Drawable*> result;
        for (Drawable* d = drawQueueHead; d != nullptr; d = d->drawNext)
            result.push_back(d);
        return result;
    }

    static std::vector<Drawable*> successorsOf(const Drawable* d)
    {
        std::vector<Drawable*> result;
        for (DrawLink* link = d->successors; link != nullptr; link = link->next)
            result.push_back(link->target);
        return result;
    }

    static int32_t linksTaken()
    {
        int32_t count = 0;
        for (DrawLink* l = gameState.drawLinkChain; l != gameState.drawLinkCursor; l = l->poolNext)
            ++count;
        return count;
    }

    // The one wall of these tests: y = 100 from x = -50 to 50, facing the
    // player at the origin; its piece covers columns 161 to 479.
    WallPiece* traverseOneWall()
    {
        traverseBsp(&wall);
        return static_cast<WallPiece*>(rangeTreeRoot);
    }

    // The one wall and robotA alone at (x, y), put in their draw order; the
    // wall's piece.
    WallPiece* orderOneRobot(double x, double y)
    {
        WallPiece* piece = traverseOneWall();
        placeRobot(&robotA, x, y);
        gameState.robotList = &robotA;
        buildDrawOrder();
        return piece;
    }

    BspNode wall = makeNode(-50, 100, 50, 100, 0, -1, 0, 800);
    Robot robotA;
    Robot robotB;
};

TEST_F(DrawOrderTest, ARobotPartlyBehindAPieceIsDrawnBeforeIt)
{
    WallPiece* piece = orderOneRobot(100, 200);
    ASSERT_GT(robotA.lastX, 479);
    ASSERT_LE(robotA.firstX, 479);
    EXPECT_EQ(robotA.visible, 1);
    EXPECT_EQ(successorsOf(&robotA), std::vector<Drawable*>{piece});
    EXPECT_EQ(piece->predecessorCount, 1);
    EXPECT_EQ(queue(), std::vector<Drawable*>{&robotA});

    rewindDrawLinks();
    drawInOrder();
    EXPECT_EQ(piece->predecessorCount, 0);
    EXPECT_GE(pixel(485, 245), 100);   // the robot where no wall is
    EXPECT_LE(pixel(485, 245), 187);
    EXPECT_LT(pixel(475, 245), 100);   // the wall over it
}

TEST_F(DrawOrderTest, ARobotWhollyBehindOnePieceIsLeftOut)
{
    WallPiece* piece = orderOneRobot(0, 200);
    EXPECT_EQ(robotA.visible, 0);
    EXPECT_EQ(robotA.successors, nullptr);
    EXPECT_EQ(linksTaken(), 0);
    EXPECT_EQ(piece->predecessorCount, 0);
    EXPECT_EQ(queue(), std::vector<Drawable*>{piece});
    rewindDrawLinks();
    drawInOrder();
    for (int32_t y = 0; y < 480; ++y)
        ASSERT_FALSE(pixel(320, y) >= 100 && pixel(320, y) <= 187) << y;
}

TEST_F(DrawOrderTest, ARobotInFrontOfAPieceIsDrawnAfterIt)
{
    WallPiece* piece = orderOneRobot(0, 60);
    EXPECT_EQ(robotA.visible, 1);
    EXPECT_EQ(robotA.predecessorCount, 1);
    EXPECT_EQ(successorsOf(piece), std::vector<Drawable*>{&robotA});
    EXPECT_EQ(queue(), std::vector<Drawable*>{piece});
    rewindDrawLinks();
    drawInOrder();
    EXPECT_GE(pixel(320, 250), 100);
    EXPECT_LE(pixel(320, 250), 187);
    EXPECT_LT(pixel(320, 300), 100);   // below the robot, the wall
}

TEST_F(DrawOrderTest, ARobotAcrossTheWallLineWithThePlayerBetweenTheEndsIsBehind)
{
    orderOneRobot(0, 100);
    EXPECT_EQ(robotA.visible, 0);
}

TEST_F(DrawOrderTest, RobotBehindWallCases)
{
    WallPiece* piece = makeWallPiece(161, 479, 335, 225, 335, 225, &wall, 0, 800, 100, 100);
    struct Case {
        double playerX, robotX, robotY;
        int32_t behind;
    };
    const Case cases[] = {
        {0, 0, 90, 0},        // wholly on the player's side
        {0, 0, 110, 1},       // wholly behind the line
        {0, 0, 96, 1},        // touching (s = r), the player between the ends
        {0, 0, 100, 1},       // on the line
        {-80, -52, 100, 0},   // both beyond end 1
        {-80, -50, 100, 1},   // the player beyond end 1, the robot not
        {50, 52, 100, 1},     // the player at end 2 counts as between
        {80, 50, 100, 1},     // the player beyond end 2, the robot not
        {80, 52, 100, 0},     // both beyond end 2
    };
    for (const Case& c : cases) {
        placePlayer(c.playerX, 0, 0);
        placeRobot(&robotA, c.robotX, c.robotY);
        EXPECT_EQ(robotBehindWall(piece, &robotA), c.behind)
            << c.playerX << " " << c.robotX << " " << c.robotY;
    }
}

TEST_F(DrawOrderTest, LinkRobotToWallsCases)
{
    // The robot stands at (0, 60): in front of a wall at y = 100, behind one at y = 30.
    BspNode frontWall = makeNode(-50, 100, 50, 100, 0, -1);
    BspNode behindWall = makeNode(-50, 30, 50, 30, 0, -1);
    struct Case {
        int32_t first, last;
        bool behind;
        int32_t visible;
        int32_t robotToPiece, pieceToRobot;   // links made
    };
    const Case cases[] = {
        {50, 80, true, 1, 0, 0},      // left of the piece
        {50, 150, true, 1, 1, 0},     // reaching in from the left, behind
        {50, 150, false, 1, 0, 1},    // reaching in from the left, in front
        {50, 250, true, 1, 1, 0},     // covering it and more, behind
        {50, 250, false, 1, 0, 1},    // covering it and more, in front
        {150, 250, true, 1, 1, 0},    // reaching out to the right, behind
        {150, 250, false, 1, 0, 1},   // reaching out to the right, in front
        {120, 180, true, 0, 0, 0},    // within it, behind: hidden
        {120, 180, false, 1, 0, 1},   // within it, in front
        {100, 200, true, 0, 0, 0},    // exactly its columns, behind
        {250, 300, true, 1, 0, 0},    // right of the piece
    };
    placeRobot(&robotA, 0, 60);
    for (const Case& c : cases) {
        rewindWallPieces();
        rewindDrawLinks();
        WallPiece* piece =
            makeWallPiece(100, 200, 300, 200, 300, 200, c.behind ? &behindWall : &frontWall, 0, 1, 50, 50);
        robotA.firstX = c.first;
        robotA.lastX = c.last;
        robotA.successors = nullptr;
        robotA.predecessorCount = 0;
        EXPECT_EQ(linkRobotToWalls(piece, &robotA), c.visible) << c.first << ".." << c.last;
        EXPECT_EQ(static_cast<int32_t>(successorsOf(&robotA).size()), c.robotToPiece)
            << c.first << ".." << c.last;
        EXPECT_EQ(piece->predecessorCount, c.robotToPiece);
        EXPECT_EQ(static_cast<int32_t>(successorsOf(piece).size()), c.pieceToRobot);
        EXPECT_EQ(robotA.predecessorCount, c.pieceToRobot);
    }
    EXPECT_EQ(linkRobotToWalls(nullptr, &robotA), 1);
}

TEST_F(DrawOrderTest, ARobotAcrossSeveralPiecesLinksWithEachOverlappingOne)
{
    BspNode behindWall = makeNode(-50, 30, 50, 30, 0, -1);
    BspNode frontWall = makeNode(-50, 100, 50, 100, 0, -1);
    WallPiece* middle = makeWallPiece(100, 200, 300, 200, 300, 200, &behindWall, 0, 1, 50, 50);
    WallPiece* left = makeWallPiece(0, 99, 300, 200, 300, 200, &frontWall, 0, 1, 50, 50);
    WallPiece* right = makeWallPiece(201, 300, 300, 200, 300, 200, &frontWall, 0, 1, 50, 50);
    WallPiece* farRight = makeWallPiece(400, 500, 300, 200, 300, 200, &frontWall, 0, 1, 50, 50);
    Drawable* root = nullptr;
    for (WallPiece* p : {middle, left, right, farRight})
        root = insertByRange(root, p);
    placeRobot(&robotA, 0, 60);
    robotA.firstX = 50;
    robotA.lastX = 250;
    EXPECT_EQ(linkRobotToWalls(root, &robotA), 1);
    EXPECT_EQ(successorsOf(&robotA), std::vector<Drawable*>{middle});
    EXPECT_EQ(successorsOf(left), std::vector<Drawable*>{&robotA});
    EXPECT_EQ(successorsOf(right), std::vector<Drawable*>{&robotA});
    EXPECT_EQ(farRight->successors, nullptr);
    EXPECT_EQ(robotA.predecessorCount, 2);
}

TEST_F(DrawOrderTest, RobotsTooCloseOrBehindAreNotProjected)
{
    struct Case {
        double y;
        bool projected;
    };
    for (const Case c : {Case{6, false}, Case{-50, false}, Case{5.9, false}, Case{6.5, true}}) {
        placeRobot(&robotA, 0, c.y);
        robotA.firstX = -777;
        robotA.visible = 1;
        gameState.robotList = &robotA;
        buildDrawOrder();
        EXPECT_EQ(robotA.firstX != -777, c.projected) << c.y;
        EXPECT_EQ(robotA.visible, c.projected ? 1 : 0) << c.y;
        EXPECT_EQ(queue().size(), c.projected ? 1u : 0u);
    }
}

TEST_F(DrawOrderTest, WithoutRobotsTheQueueIsReversePreOrder)
{
    BspNode far = makeNode(-20, 400, 20, 400, 0, -1);
    BspNode left = makeNode(-20, 0, -20, 400, 1, 0);
    BspNode right = makeNode(20, 0, 20, 400, -1, 0);
    far.front = &left;
    left.front = &right;
    traverseBsp(&far);
    buildDrawOrder();
    Drawable* root = rangeTreeRoot;
    ASSERT_NE(root->left, nullptr);
    EXPECT_EQ(queue(), (std::vector<Drawable*>{root->left->right, root->left, root}));
    EXPECT_EQ(drawQueueTail, root);
}

TEST_F(DrawOrderTest, ReadyRobotsFollowTheWallsInReverseListOrder)
{
    WallPiece* piece = traverseOneWall();
    placeRobot(&robotA, -100, 120);   // both left of the wall's columns
    placeRobot(&robotB, -90, 130);
    robotA.nextRobot = &robotB;
    gameState.robotList = &robotA;
    buildDrawOrder();
    ASSERT_LT(robotA.lastX, 161);
    ASSERT_LT(robotB.lastX, 161);
    EXPECT_EQ(queue(), (std::vector<Drawable*>{piece, &robotB, &robotA}));
    rewindDrawLinks();
    drawInOrder();
    EXPECT_EQ(drawQueueHead, nullptr);
}

TEST_F(DrawOrderTest, ALinkWithoutPoolEndsWithCode4)
{
    buildFramePools(0);
    rewindWallPieces();
    rangeTreeRoot = nullptr;
    resetCoverage();
    orderOneRobot(0, 200);   // hidden: needs no link
    EXPECT_EQ(robotA.visible, 0);

    placeRobot(&robotA, 0, 60);   // in front: needs one
    EXPECT_EXIT(buildDrawOrder(), ::testing::ExitedWithCode(4), "^$");
}

TEST_F(DrawOrderTest, ACycleEndsThePaintingQuietly)
{
    WallPiece* a = makeWallPiece(0, 10, 300, 200, 300, 200, &wall, 0, 1, 50, 50);
    WallPiece* b = makeWallPiece(20, 30, 300, 200, 300, 200, &wall, 0, 1, 50, 50);
    WallPiece* c = makeWallPiece(40, 50, 300, 200, 300, 200, &wall, 0, 1, 50, 50);
    addDrawLink(a, b);
    addDrawLink(b, a);
    drawQueueHead = nullptr;
    collectReadyWalls(insertByRange(insertByRange(insertByRange(nullptr, a), b), c));
    EXPECT_EQ(queue(), std::vector<Drawable*>{c});
    drawInOrder();
    EXPECT_NE(pixel(45, 250), 255);
    EXPECT_EQ(pixel(5, 250), 255);
    EXPECT_EQ(pixel(25, 250), 255);
}

}   // namespace
