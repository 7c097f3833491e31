// One node of the level's BSP tree, as the traversal, the collision and the
// sight test walk it.
#pragma once

// One node of the level tree: a wall segment on the node's splitting line,
// with the line and the segment's two end planes in normal form.
struct BspNode {
    double x1 = 0, x2 = 0;   // end points P1 = (x1, y1), P2 = (x2, y2)
    double y1 = 0, y2 = 0;
    double u1 = 0, u2 = 0;      // texture column at P1 and P2, in texels
    double nx = 0, ny = 0;      // unit normal, pointing to the wall's front
    double lineOffset = 0;      // n . P1
    double dx = 0, dy = 0;      // unit direction P1 -> P2
    double startOffset = 0;     // d . P1
    double negEndOffset = 0;    // -(d . P2)
    BspNode* front = nullptr;   // subtree of the front half
    BspNode* back = nullptr;    // subtree of the back half
};
