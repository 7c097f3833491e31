// The wall pieces of a frame: their pool and the screen-range tree they form.
#pragma once
#include <cstdint>

#include "records/drawable.h"

struct BspNode;

// One visible run of screen columns of one wall, made anew every frame.
struct WallPiece final : Drawable {
    int32_t xStart = 0;
    int32_t xEnd = 0;
    int32_t bottomStart = 0;
    int32_t topStart = 0;
    int32_t bottomEnd = 0;
    int32_t topEnd = 0;
    double uStart = 0;
    double uEnd = 0;
    double depthStart = 0;
    double depthEnd = 0;
    BspNode* segment = nullptr;
    WallPiece* poolNext = nullptr;

    void draw() override;   // the texture columns
    int32_t kind() const override { return 0; }
};

constexpr int32_t wallPiecePoolSize = 642;

// Root of this frame's screen-range tree (wall pieces only).
extern Drawable* rangeTreeRoot;

void rewindWallPieces();
// Takes the next piece of the pool (exit code 2 when none is left).
WallPiece* makeWallPiece(int32_t xStart, int32_t xEnd, int32_t bottomStart, int32_t topStart,
                         int32_t bottomEnd, int32_t topEnd, BspNode* segment, double uStart, double uEnd,
                         double depthStart, double depthEnd);
// Inserts a piece (no children) and returns the new root; equal keys go left.
Drawable* insertByRange(Drawable* root, Drawable* piece);
