// Wall pieces taken from the frame's pool, and the screen-range tree they form.
#include "render/wallpiece.h"

#include <cstdlib>

#include "platform/exit.h"
#include "records/state.h"

Drawable* rangeTreeRoot = nullptr;

void rewindWallPieces()
{
    gameState.wallPieceCursor = gameState.wallPieceChain;
}

WallPiece* makeWallPiece(int32_t xStart, int32_t xEnd, int32_t bottomStart, int32_t topStart,
                         int32_t bottomEnd, int32_t topEnd, BspNode* segment, double uStart, double uEnd,
                         double depthStart, double depthEnd)
{
    WallPiece* piece = gameState.wallPieceCursor;
    if (piece == nullptr) {
        endProgram(exitWallPiecePool);   // more pieces than the pool holds: nothing is printed
    }
    gameState.wallPieceCursor = piece->poolNext;

    piece->firstX = xStart;
    piece->xStart = xStart;
    piece->lastX = xEnd;
    piece->xEnd = xEnd;
    piece->bottomStart = bottomStart;
    piece->topStart = topStart;
    piece->bottomEnd = bottomEnd;
    piece->topEnd = topEnd;
    piece->segment = segment;
    piece->uStart = uStart;
    piece->uEnd = uEnd;
    piece->depthStart = depthStart;
    piece->depthEnd = depthEnd;
    piece->left = nullptr;
    piece->right = nullptr;
    piece->successors = nullptr;
    piece->predecessorCount = 0;
    piece->visible = 1;
    return piece;
}

Drawable* insertByRange(Drawable* root, Drawable* piece)
{
    // Walks down to the empty link the recursive insertion would fill; the
    // runs are disjoint, so a piece lies wholly left or right of each node.
    Drawable** link = &root;
    while (*link != nullptr) {
        Drawable* node = *link;
        link = piece->lastX <= node->firstX ? &node->left : &node->right;
    }
    *link = piece;
    return root;
}
