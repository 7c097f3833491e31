// Test helpers: levels read through the game's own reader, exact tree checks and plan geometry.
#include "levelcheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

namespace {

// Exact side of Q against the node's line, from its integer end points; the
// sign of the node's normal against the right-hand normal picks the front.
int64_t exactSide(const BspNode* n, int64_t qx, int64_t qy)
{
    // The end points are whole numbers held as doubles, so the cast loses nothing and the products
    // below carry no rounding error.
    const int64_t x1 = static_cast<int64_t>(n->x1), y1 = static_cast<int64_t>(n->y1);
    const int64_t ex = static_cast<int64_t>(n->x2) - x1, ey = static_cast<int64_t>(n->y2) - y1;
    const int64_t cross = (qx - x1) * ey - (qy - y1) * ex;   // > 0 to the right of P1 -> P2
    // For a node (0, 0)-(10, 0) with normal (0, -1) this is 10 > 0, so the front is on the right.
    // Q = (5, -3) then gives cross = 0 + 3 * 10 = 30: in front.
    const bool frontIsRight = n->nx * static_cast<double>(ey) - n->ny * static_cast<double>(ex) > 0;
    return frontIsRight ? cross : -cross;
}

// Appends the subtree in preorder, and nothing for a null node. Its own stack replaces recursion,
// so a deep tree can't exhaust the call stack.
void collect(const BspNode* n, std::vector<const BspNode*>* out)
{
    std::vector<const BspNode*> stack;
    if (n)
        stack.push_back(n);
    while (!stack.empty()) {
        const BspNode* m = stack.back();
        stack.pop_back();
        out->push_back(m);
        // Pushed before the front child so that the front child is popped first.
        if (m->back)
            stack.push_back(m->back);
        if (m->front)
            stack.push_back(m->front);
    }
}

// Positive when b is turned counterclockwise from a: (1, 0) and (0, 1) give 1.
double cross(double ax, double ay, double bx, double by)
{
    return ax * by - ay * bx;
}

}   // namespace

bool readLevelText(const std::string& text, BspNode** root, std::string* error)
{
    // Dropping const is allowed here because mode "r" never writes to the buffer. The text must
    // outlive the stream, which is closed before returning.
    std::FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    if (!file)
        return *error = "fmemopen failed", false;
    const bool ok = readBspStream(file, "test.bsp", root, error);
    std::fclose(file);
    return ok;
}

// Gives one wall for each node. The order is that of collect, and the wall numbers in test
// messages refer to it.
std::vector<LevelWall> levelWalls(const BspNode* root)
{
    std::vector<const BspNode*> nodes;
    collect(root, &nodes);
    std::vector<LevelWall> walls;
    for (const BspNode* n : nodes)
        walls.push_back({static_cast<int64_t>(n->x1), static_cast<int64_t>(n->y1),
                         static_cast<int64_t>(n->x2), static_cast<int64_t>(n->y2), n->nx, n->ny, n->u1,
                         n->u2});
    return walls;
}

std::string checkPartition(const BspNode* root)
{
    std::vector<const BspNode*> nodes;
    collect(root, &nodes);
    for (const BspNode* n : nodes) {
        // Compares the node with its whole subtree, not just its children: a wall on the right
        // side of its parent may still be on the wrong side of a node higher up.
        for (int half = 0; half < 2; ++half) {
            std::vector<const BspNode*> sub;
            collect(half == 0 ? n->front : n->back, &sub);
            for (const BspNode* m : sub) {
                const int64_t s1 = exactSide(n, static_cast<int64_t>(m->x1), static_cast<int64_t>(m->y1));
                const int64_t s2 = exactSide(n, static_cast<int64_t>(m->x2), static_cast<int64_t>(m->y2));
                // Zero passes in both halves, so a wall lying along the node's line may be in
                // either subtree.
                const bool ok = half == 0 ? (s1 >= 0 && s2 >= 0) : (s1 <= 0 && s2 <= 0);
                if (!ok) {
                    char text[200];
                    std::snprintf(text, sizeof text,
                                  "wall (%g,%g)-(%g,%g) on the wrong side of (%g,%g)-(%g,%g)", m->x1, m->y1,
                                  m->x2, m->y2, n->x1, n->y1, n->x2, n->y2);
                    return text;
                }
            }
        }
    }
    return "";
}

int32_t treeDepth(const BspNode* root)
{
    if (!root)
        return 0;
    struct Item {
        const BspNode* n;
        int32_t d;
    };
    // Each entry carries its own depth, with the root counted as 1, so a chain of three nodes
    // gives 3.
    std::vector<Item> stack{{root, 1}};
    int32_t depth = 0;
    while (!stack.empty()) {
        const Item it = stack.back();
        stack.pop_back();
        depth = std::max(depth, it.d);
        if (it.n->front)
            stack.push_back({it.n->front, it.d + 1});
        if (it.n->back)
            stack.push_back({it.n->back, it.d + 1});
    }
    return depth;
}

double distanceToWall(const LevelWall& w, double px, double py)
{
    const double ex = static_cast<double>(w.x2 - w.x1), ey = static_cast<double>(w.y2 - w.y1);
    // Position of the nearest point along the wall, 0 at end 1 and 1 at end 2. The ends must
    // differ, as their squared distance is the divisor. For a wall (0, 0)-(10, 0) and the point
    // (13, 4), t = 1.3 is cut to 1 and the distance is 5.
    double t = ((px - w.x1) * ex + (py - w.y1) * ey) / (ex * ex + ey * ey);
    t = std::max(0.0, std::min(1.0, t));
    return std::hypot(px - (w.x1 + t * ex), py - (w.y1 + t * ey));
}

bool crossesWall(const LevelWall& w, double ax, double ay, double bx, double by)
{
    const double x1 = static_cast<double>(w.x1), y1 = static_cast<double>(w.y1);
    const double x2 = static_cast<double>(w.x2), y2 = static_cast<double>(w.y2);
    // d1 and d2 tell on which side of the line a-b the wall's ends lie; d3 and d4 do the same for
    // a and b against the wall's line.
    const double d1 = cross(bx - ax, by - ay, x1 - ax, y1 - ay),
                 d2 = cross(bx - ax, by - ay, x2 - ax, y2 - ay);
    const double d3 = cross(x2 - x1, y2 - y1, ax - x1, ay - y1),
                 d4 = cross(x2 - x1, y2 - y1, bx - x1, by - y1);
    if (d1 == 0 && d2 == 0) {
        // On one line: they touch when their extents along it overlap.
        const double ex = x2 - x1, ey = y2 - y1;
        // Positions along the wall, scaled by its squared length to avoid a division. For a wall
        // from 0 to 10 and a segment from 12 to 20 they are 120 and 200 against far = 100, so the
        // two don't touch.
        const double ta = (ax - x1) * ex + (ay - y1) * ey, tb = (bx - x1) * ex + (by - y1) * ey;
        const double far = ex * ex + ey * ey;
        return std::max(ta, tb) >= 0 && std::min(ta, tb) <= far;
    }
    // Each segment must have its ends on different sides of the other's line. A zero fits either
    // side, so a segment that just ends on the wall counts as touching.
    return ((d1 <= 0 && d2 >= 0) || (d1 >= 0 && d2 <= 0)) && ((d3 <= 0 && d4 >= 0) || (d3 >= 0 && d4 <= 0));
}

bool clearLine(const std::vector<LevelWall>& walls, double ax, double ay, double bx, double by)
{
    for (const LevelWall& w : walls)
        if (crossesWall(w, ax, ay, bx, by))
            return false;
    return true;
}

bool rayMeetsFront(const std::vector<LevelWall>& walls, double px, double py, double angle)
{
    // A direction of length 1, so t below is a distance in plan units.
    const double dx = std::cos(angle), dy = std::sin(angle);
    double nearest = std::numeric_limits<double>::infinity();
    const LevelWall* hit = nullptr;
    for (const LevelWall& w : walls) {
        const double ex = static_cast<double>(w.x2 - w.x1), ey = static_cast<double>(w.y2 - w.y1);
        const double denom = cross(dx, dy, ex, ey);
        // A wall parallel to the ray has no single meeting point, and the division below would
        // fail.
        if (denom == 0)
            continue;
        const double qx = w.x1 - px, qy = w.y1 - py;
        const double t = cross(qx, qy, ex, ey) / denom;   // along the ray
        const double s = cross(qx, qy, dx, dy) / denom;   // along the wall
        // The small lower bound skips a wall that p itself stands on, as well as walls behind it.
        if (t > 1e-9 && s >= 0 && s <= 1 && t < nearest)
            nearest = t, hit = &w;
    }
    // False when nothing was hit. Otherwise p must lie strictly on the side the nearest wall's
    // normal points to.
    return hit && hit->nx * (px - hit->x1) + hit->ny * (py - hit->y1) > 0;
}

std::vector<LevelFolder> levelFolders(const std::string& dataDir, const std::string& classicDir)
{
    std::vector<LevelFolder> out{{"default", dataDir, dataDir + "/src"}, {"classic", classicDir, classicDir}};
    std::vector<std::string> shipped;
    // With an error code, a levels folder that can't be opened gives an empty loop instead of an
    // exception.
    std::error_code ignored;
    // A shipped level is a folder with a test.bsp (rec/ holds recordings).
    for (const auto& entry : std::filesystem::directory_iterator(dataDir + "/levels", ignored))
        if (entry.is_directory() && std::filesystem::exists(entry.path() / "test.bsp", ignored))
            shipped.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting keeps the order of the tests the same on each
    // machine.
    std::sort(shipped.begin(), shipped.end());
    for (const std::string& name : shipped) {
        const std::string dir = dataDir + "/levels/" + name;
        // Only level.plan decides: a folder without it takes both sources from data/src, even if
        // it has a robots.txt of its own.
        out.push_back(
            {name, dir, std::filesystem::exists(dir + "/level.plan", ignored) ? dir : dataDir + "/src"});
    }
    return out;
}
