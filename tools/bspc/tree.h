// The level compiler's BSP tree: choosing splitters, splitting walls on integer points, checking, writing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "plan.h"
#include "world/bsp.h"

struct TreeNode {
    Wall wall;
    int32_t front = -1;   // node index of the front subtree, -1 when empty
    int32_t back = -1;
};

struct Tree {
    std::vector<TreeNode> nodes;
    int32_t root = -1;
    int64_t splits = 0;                                     // walls cut in two by a splitter
    int32_t depth = 0;                                      // nodes on the longest path from the root
    std::vector<std::pair<int64_t, int64_t>> splitPoints;   // where walls were cut
};

struct BuildOptions {
    int32_t candidates = 24;   // splitters tried per node, sampled when there are more walls
    int64_t splitCost = 8;     // one split weighs as much as this much imbalance
};

// The game walks the tree recursively and refuses deeper trees.
constexpr int32_t maxTreeDepth = maxBspDepth;

// Builds the tree of the walls. On a refusal returns false with error set to
// "NAME:LINE: what is wrong" (the line of a wall that cannot be placed).
bool buildTree(const std::vector<Wall>& walls, const BuildOptions& options, const std::string& name,
               Tree* tree, std::string* error);

// Checks every node exactly: the end points of each wall of its front subtree
// lie on or in front of its line, those of its back subtree on or behind it;
// every normal is perpendicular to its wall; every number fits the file.
bool checkTree(const Tree& tree, const std::string& name, std::string* error);

// The text of test.bsp: one line per node in preorder, "N" for an empty subtree.
std::string writeTree(const Tree& tree);
