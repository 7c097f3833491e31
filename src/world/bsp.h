// The level: one-sided walls on a 2-D plan, stored as a BSP tree read from test.bsp.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "records/bspnode.h"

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
