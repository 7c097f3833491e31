// The base of everything painted in dependency order: wall pieces and robots.
#pragma once
#include <cstdint>

struct DrawLink;

// The header shared by wall pieces and robots.
struct Drawable {
    Drawable* left = nullptr;   // screen-range tree children
    Drawable* right = nullptr;
    Drawable* drawNext = nullptr;     // next in the draw queue while queued
    DrawLink* successors = nullptr;   // drawables to paint after this one
    int32_t firstX = 0;               // leftmost column covered, inclusive
    int32_t lastX = 0;                // rightmost column covered, inclusive
    int32_t predecessorCount = 0;     // drawables still to paint before this one
    int32_t visible = 0;

    virtual void draw() = 0;
    virtual int32_t kind() const = 0;   // 0 wall piece, 1 robot

protected:
    ~Drawable() = default;
};
