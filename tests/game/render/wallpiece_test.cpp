// Wall pieces from the pool and the screen-range tree.
#include <gtest/gtest.h>

#include "records/state.h"
#include "render/coverage.h"
#include "render/draworder.h"
#include "render/pools.h"
#include "render/wallpiece.h"
#include "render_fixture.h"

namespace {

using DrawableTest = RenderTest;

// Makes wall pieces and checks how the pool hands them out and how the screen-range tree links
// them. A cursor moves along a ready-made chain, one piece at a time, until it is null; rewinding
// puts it back at the start, so older pointers then refer to reused pieces. Insertion takes the
// current root and returns the root to keep, comparing column ranges and linking through left and
// right.
WallPiece* pieceOver(int32_t first, int32_t last)
{
    return makeWallPiece(first, last, 300, 200, 310, 190, nullptr, 0, 1, 6, 7);
}

TEST_F(DrawableTest, MakeWallPieceFillsTheHeaderAndPayload)
{
    BspNode node = makeNode(0, 10, 10, 10, 0, -1);
    WallPiece* piece = makeWallPiece(5, 9, 300, 200, 310, 190, &node, 1.5, 2.5, 6.5, 7.5);
    // The fixture leaves the cursor at the head of the chain, so the first piece made is the head
    // itself.
    EXPECT_EQ(piece, gameState.wallPieceChain);
    EXPECT_EQ(gameState.wallPieceCursor, gameState.wallPieceChain->poolNext);
    EXPECT_EQ(piece->firstX, 5);
    EXPECT_EQ(piece->xStart, 5);
    EXPECT_EQ(piece->lastX, 9);
    EXPECT_EQ(piece->xEnd, 9);
    EXPECT_EQ(piece->bottomStart, 300);
    EXPECT_EQ(piece->topStart, 200);
    EXPECT_EQ(piece->bottomEnd, 310);
    EXPECT_EQ(piece->topEnd, 190);
    EXPECT_EQ(piece->segment, &node);
    EXPECT_EQ(piece->uStart, 1.5);
    EXPECT_EQ(piece->uEnd, 2.5);
    EXPECT_EQ(piece->depthStart, 6.5);
    EXPECT_EQ(piece->depthEnd, 7.5);
    EXPECT_EQ(piece->left, nullptr);
    EXPECT_EQ(piece->right, nullptr);
    EXPECT_EQ(piece->successors, nullptr);
    EXPECT_EQ(piece->predecessorCount, 0);
    EXPECT_EQ(piece->visible, 1);
    EXPECT_EQ(piece->kind(), 0);
}

TEST_F(DrawableTest, RewindGivesTheFirstPieceAgainFreshlySetButDrawNext)
{
    WallPiece* first = pieceOver(0, 3);
    // These fields are dirtied so that the checks below tell which ones making a piece sets again.
    first->left = first;
    first->right = first;
    first->predecessorCount = 7;
    first->visible = 0;
    first->drawNext = first;
    // Moves the cursor on once more, so only a rewind can bring back the first piece.
    pieceOver(4, 5);
    rewindWallPieces();
    WallPiece* again = pieceOver(10, 20);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->left, nullptr);
    EXPECT_EQ(again->right, nullptr);
    EXPECT_EQ(again->predecessorCount, 0);
    EXPECT_EQ(again->visible, 1);
    EXPECT_EQ(again->firstX, 10);
    // A reused piece keeps its old link, so drawNext must be set before anyone follows it.
    EXPECT_EQ(again->drawNext, first);   // not touched
}

TEST_F(DrawableTest, InsertIntoAnEmptyTreeReturnsThePiece)
{
    WallPiece* piece = pieceOver(10, 20);
    EXPECT_EQ(insertByRange(nullptr, piece), piece);
}

TEST_F(DrawableTest, EqualKeyGoesLeft)
{
    WallPiece* root = pieceOver(20, 30);
    WallPiece* touching = pieceOver(10, 20);   // lastX equals the root's firstX
    // A piece goes left when its lastX is at most the node's firstX, here 20 against 20; ranges
    // that merely touch count as apart.
    EXPECT_EQ(insertByRange(root, touching), root);
    EXPECT_EQ(root->left, touching);
    EXPECT_EQ(root->right, nullptr);
}

TEST_F(DrawableTest, LeftToRightMakesRightChainsRightToLeftLeftChains)
{
    Drawable* root = nullptr;
    WallPiece* pieces[4];
    for (int32_t i = 0; i < 4; ++i) {
        pieces[i] = pieceOver(i * 10, i * 10 + 5);
        root = insertByRange(root, pieces[i]);
    }
    EXPECT_EQ(root, pieces[0]);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pieces[i]->right, pieces[i + 1]);
        EXPECT_EQ(pieces[i]->left, nullptr);
    }

    // The same pool pieces come back with left and right cleared; links from the first tree would
    // otherwise spoil the second.
    rewindWallPieces();
    root = nullptr;
    for (int32_t i = 0; i < 4; ++i) {
        pieces[i] = pieceOver(100 - i * 10, 105 - i * 10);
        root = insertByRange(root, pieces[i]);
    }
    EXPECT_EQ(root, pieces[0]);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pieces[i]->left, pieces[i + 1]);
        EXPECT_EQ(pieces[i]->right, nullptr);
    }
}

TEST_F(DrawableTest, MixedInsertionKeepsScreenOrderInOrder)
{
    const int32_t firsts[] = {300, 100, 500, 0, 200, 400, 600};
    Drawable* root = nullptr;
    // The tree is not rebalanced, so the order of insertion shapes it. Range 200 to 250 goes left
    // of 300, then right of 100, since 250 is greater than 100.
    for (int32_t first : firsts)
        root = insertByRange(root, pieceOver(first, first + 50));
    EXPECT_EQ(root->firstX, 300);
    EXPECT_EQ(root->left->firstX, 100);
    EXPECT_EQ(root->right->firstX, 500);
    EXPECT_EQ(root->left->left->firstX, 0);
    EXPECT_EQ(root->left->right->firstX, 200);
    EXPECT_EQ(root->right->left->firstX, 400);
    EXPECT_EQ(root->right->right->firstX, 600);
}

TEST_F(DrawableTest, The643rdPieceOfAFrameEndsWithCode2AndNoOutput)
{
    for (int32_t i = 0; i < wallPiecePoolSize; ++i)
        ASSERT_NE(pieceOver(i, i), nullptr);
    EXPECT_EQ(gameState.wallPieceCursor, nullptr);
    // The exit happens in a child process, so the test itself goes on. The pattern asks for an
    // empty standard error.
    EXPECT_EXIT(pieceOver(0, 0), ::testing::ExitedWithCode(2), "^$");
}

TEST_F(DrawableTest, PoolsAreChainedWithTheirCounts)
{
    // The argument sets only the number of draw links; the other two pools keep their fixed size.
    buildFramePools(3);
    int32_t pieces = 0;
    for (WallPiece* p = gameState.wallPieceChain; p != nullptr; p = p->poolNext)
        ++pieces;
    int32_t spans = 0;
    for (CoverageSpan* s = gameState.coverageSpanChain; s != nullptr; s = s->poolNext)
        ++spans;
    int32_t links = 0;
    for (DrawLink* l = gameState.drawLinkChain; l != nullptr; l = l->poolNext)
        ++links;
    EXPECT_EQ(pieces, 642);
    EXPECT_EQ(spans, 642);
    EXPECT_EQ(links, 3);
    EXPECT_EQ(gameState.wallPieceCursor, gameState.wallPieceChain);
    EXPECT_EQ(gameState.coverageSpanCursor, gameState.coverageSpanChain);
    EXPECT_EQ(gameState.drawLinkCursor, gameState.drawLinkChain);

    // With no links asked for, the chain and its cursor must become null and not keep the earlier
    // pool.
    buildFramePools(0);
    EXPECT_EQ(gameState.drawLinkChain, nullptr);
    EXPECT_EQ(gameState.drawLinkCursor, nullptr);
    EXPECT_NE(gameState.wallPieceChain, nullptr);
}

}   // namespace
