// Everything painted in dependency order, and the screen-range tree of the
// frame's wall pieces.
#pragma once
#include <cstdint>

struct BspNode;
struct DrawLink;

// The header shared by wall pieces and robots.
struct Drawable {
    Drawable* left = nullptr;        // screen-range tree children
    Drawable* right = nullptr;
    Drawable* drawNext = nullptr;    // next in the draw queue while queued
    DrawLink* successors = nullptr;  // drawables to paint after this one
    int32_t firstX = 0;              // leftmost column covered, inclusive
    int32_t lastX = 0;               // rightmost column covered, inclusive
    int32_t predecessorCount = 0;    // drawables still to paint before this one
    int32_t visible = 0;

    virtual void draw() = 0;
    virtual int32_t kind() const = 0;   // 0 wall piece, 1 robot

protected:
    ~Drawable() = default;
};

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
                         int32_t bottomEnd, int32_t topEnd, BspNode* segment, double uStart,
                         double uEnd, double depthStart, double depthEnd);
// Inserts a piece (no children) and returns the new root; equal keys go left.
Drawable* insertByRange(Drawable* root, Drawable* piece);
