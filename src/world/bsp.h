// The level: one-sided walls on a 2-D plan, stored as a BSP tree read from test.bsp.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// One node of the level tree: a wall segment on the node's splitting line,
// with the line and the segment's two end planes in normal form.
struct BspNode {
    double x1 = 0, x2 = 0;       // end points P1 = (x1, y1), P2 = (x2, y2)
    double y1 = 0, y2 = 0;
    double u1 = 0, u2 = 0;       // texture column at P1 and P2, in texels
    double nx = 0, ny = 0;       // unit normal, pointing to the wall's front
    double lineOffset = 0;       // n . P1
    double dx = 0, dy = 0;       // unit direction P1 -> P2
    double startOffset = 0;      // d . P1
    double negEndOffset = 0;     // -(d . P2)
    BspNode* front = nullptr;    // subtree of the front half
    BspNode* back = nullptr;     // subtree of the back half
};

// Deeper trees are refused: the game walks the tree recursively.
constexpr int32_t maxBspDepth = 10000;

// Reads a level tree from an open text stream. On a refusal returns false
// with a one-line message (ending in '\n') naming the file, the line and the
// fault; "Error reading file\n" when the file ends before the tree does.
bool readBspStream(std::FILE* file, const char* fileName, BspNode** root, std::string* error);

// Opens test.bsp in the working directory and reads it; a missing or bad
// file ends the process with its message on the error stream, exit code 1.
BspNode* readBspFile();

// Releases a whole tree (null is fine), without recursion.
void freeBspTree(BspNode* root);
