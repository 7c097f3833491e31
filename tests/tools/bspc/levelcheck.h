// Test helpers: levels read through the game's own reader, exact tree checks and plan geometry.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "world/bsp.h"

// One wall of a level as the game reads it, with the integer end points of the file.
struct LevelWall {
    int64_t x1, y1, x2, y2;
    double nx, ny;   // unit normal, to the front
    double u1, u2;
};

// Reads test.bsp text through readBspStream; false with the reader's message on a refusal.
bool readLevelText(const std::string& text, BspNode** root, std::string* error);

// Every node in preorder.
std::vector<LevelWall> levelWalls(const BspNode* root);

// The exact partition check: every wall of a node's front subtree has both
// end points on or in front of the node's line, of its back subtree on or
// behind it. Returns an empty string when the tree holds, else what failed.
std::string checkPartition(const BspNode* root);

// Depth of the tree (nodes on its longest path).
int32_t treeDepth(const BspNode* root);

// Distance from point (px, py) to the wall's segment.
double distanceToWall(const LevelWall& w, double px, double py);

// True when the segments (ax, ay)-(bx, by) and the wall touch or cross.
bool crossesWall(const LevelWall& w, double ax, double ay, double bx, double by);

// True when no wall touches the segment from a to b.
bool clearLine(const std::vector<LevelWall>& walls, double ax, double ay, double bx, double by);

// Casts a ray from p at the angle; true when the first wall it meets shows
// its front to p (so p lies inside the level in that direction).
bool rayMeetsFront(const std::vector<LevelWall>& walls, double px, double py, double angle);

// A level folder: test.bsp and gegner.dat, and the folder of their sources
// level.plan and robots.txt (the folder itself, or data/src for the default
// level and its copy in data/levels).
struct LevelFolder {
    std::string name;
    std::string dir;
    std::string sources;
};

// The default level (dataDir), the classic test level, and every shipped
// level folder of dataDir/levels in name order.
std::vector<LevelFolder> levelFolders(const std::string& dataDir, const std::string& classicDir);

// Tests name a level folder by its name.
inline void PrintTo(const LevelFolder& folder, std::ostream* out)
{
    *out << folder.name;
}
