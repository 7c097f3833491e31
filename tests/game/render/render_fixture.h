// Test helpers for the renderer: hand-made BSP nodes, a test texture, the
// soft frame, the player's pose and robots placed by hand.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/assets.h"
#include "platform/frame.h"
#include "render/wallpiece.h"
#include "world/bsp.h"
#include "world/robots.h"

// A segment from (x1, y1) to (x2, y2) with its front on the side of
// (normalX, normalY); the derived fields as the level reader makes them.
BspNode makeNode(double x1, double y1, double x2, double y2, double normalX, double normalY, double u1 = 0,
                 double u2 = 800);

// A wall as a level plan gives it: its front is to the left of P1 -> P2.
struct PlanWall {
    double x1, y1, x2, y2;
};

// A BSP tree built from plan walls (first wall of each subset splits it);
// u runs at texelsPerUnit along each wall. The nodes live in the builder.
struct TreeBuilder {
    std::vector<BspNode*> nodes;
    double texelsPerUnit = 800.0 / 56.0;
    BspNode* build(const std::vector<PlanWall>& walls);
    ~TreeBuilder();
};

// The texel the test texture holds at (row, column).
uint8_t testTexel(int32_t row, int32_t column);
// 256 x (blue, green, red, reserved) for the test pictures.
std::vector<uint8_t> testPalette();

// Writes an 8-bit frame as a palette PNG.
bool writePalettePng(const std::string& path, const uint8_t* pixels, int32_t width, int32_t height,
                     int32_t bytesPerLine, const uint8_t* palette);

// A 640x480 frame inside guard bytes, made the frame being drawn by install
// (which also sets the robots' screen pitch). Its inside starts at 255.
struct GuardedFrame {
    static constexpr uint8_t guard = 250;
    static constexpr int32_t pad = 64;
    static constexpr int32_t pitch = 640 + 2 * pad;

    std::vector<uint8_t> bytes;
    DrawTarget target;
    DrawTarget* pointer = nullptr;

    void install();
    bool guardsIntact() const;
    uint8_t at(int32_t x, int32_t y) const { return target.pixels[y * pitch + x]; }
};

// The wall piece's draw written out one pixel at a time: v = 0 on the top
// row, one addition of vStep per row, a remainder for every texel. Counts
// into wrapped (when given) the texels whose row needed the remainder.
void referenceWallDraw(WallPiece piece, int32_t detailLevel, const Bitmap& texture, uint8_t* frame,
                       int32_t pitch, int64_t* wrapped = nullptr);

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Heading h at (x, y), with the rotation and forward offset the motion keeps.
    static void placePlayer(double x, double y, int32_t heading);
    // Fills the frame with one palette index.
    static void clearTo(uint8_t index);
    static uint8_t pixel(int32_t x, int32_t y);
    // The steps of a frame from the rewind of the pieces to the painting.
    static void renderLevel(BspNode* root);
    // A robot with its centre at (x, y) and its corners on the plan.
    static void placeRobot(Robot* robot, double x, double y);

    Bitmap texture;
    std::vector<uint8_t> texturePixels;
    DrawTarget* target = nullptr;
};
