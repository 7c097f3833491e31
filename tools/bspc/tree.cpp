// Builds the level's BSP tree from one-sided walls, with exact integer side tests throughout.
#include "tree.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "splitmix.h"

namespace {

// side(P) = nx*x + ny*y - offset, exact: |n| <= 2e8 and |P| <= 1e8.
struct Line {
    int64_t nx, ny, offset;
};

Line lineOf(const Wall& w)
{
    return {w.nx, w.ny, w.nx * w.x1 + w.ny * w.y1};
}

int64_t sideOf(const Line& l, int64_t x, int64_t y)
{
    return l.nx * x + l.ny * y - l.offset;
}

enum class Place { front, back, split, unsplittable };

struct Cut {
    Place place;
    int64_t step = 0;    // for a split: how many lattice steps from P1 the line crosses
    int64_t steps = 0;   // lattice steps of the whole wall
};

// Where wall w goes with respect to the splitter's line. A point on the line
// counts for either half; a wall on the line goes with its facing.
Cut classify(const Wall& w, const Line& l)
{
    const int64_t s1 = sideOf(l, w.x1, w.y1), s2 = sideOf(l, w.x2, w.y2);
    if (s1 == 0 && s2 == 0)
        return {w.nx * l.nx + w.ny * l.ny > 0 ? Place::front : Place::back};
    if (s1 >= 0 && s2 >= 0)
        return {Place::front};
    if (s1 <= 0 && s2 <= 0)
        return {Place::back};
    // The wall crosses the line. Its integer points are P1 + k*(ex, ey)/g; the
    // side grows by delta per step, so the crossing is an integer point exactly
    // when delta divides s1.
    const int64_t ex = w.x2 - w.x1, ey = w.y2 - w.y1;
    const int64_t g = gcd64(ex, ey);
    const int64_t delta = l.nx * (ex / g) + l.ny * (ey / g);
    if (s1 % delta != 0)
        return {Place::unsplittable};
    return {Place::split, -s1 / delta, g};
}

// Cuts w at lattice step k of g; the u values stay continuous across the cut.
void splitWall(const Wall& w, int64_t k, int64_t g, Wall* first, Wall* second)
{
    const int64_t px = w.x1 + (w.x2 - w.x1) / g * k, py = w.y1 + (w.y2 - w.y1) / g * k;
    const double u = w.u1 + (w.u2 - w.u1) * static_cast<double>(k) / static_cast<double>(g);
    *first = w;
    *second = w;
    first->x2 = px;
    first->y2 = py;
    first->u2 = u;
    second->x1 = px;
    second->y1 = py;
    second->u1 = u;
}

struct Score {
    bool valid = false;
    int64_t cost = 0;
};

// Cost of splitter c: splits weighed against imbalance; gives up once it
// cannot beat best or meets a wall it could not cut on an integer point.
Score evaluate(const std::vector<Wall>& walls, size_t c, int64_t splitCost, int64_t best)
{
    const Line l = lineOf(walls[c]);
    int64_t front = 0, back = 0, splits = 0;
    for (size_t i = 0; i < walls.size(); ++i) {
        if (i == c)
            continue;
        const Cut cut = classify(walls[i], l);
        switch (cut.place) {
        case Place::front:
            ++front;
            break;
        case Place::back:
            ++back;
            break;
        case Place::split:
            ++splits;
            if (splits * splitCost > best)
                return {};
            break;
        case Place::unsplittable:
            return {};
        }
    }
    const int64_t imbalance = front > back ? front - back : back - front;
    return {true, splits * splitCost + imbalance};
}

// Deterministic sampling, so the same plan always gives the same file.
using Random = SplitMix64;

// The best of a sample of candidate splitters; when none of them can cut the
// others on integer points, the first wall that can; -1 when no wall can.
int64_t chooseSplitter(const std::vector<Wall>& walls, const BuildOptions& options, Random& random)
{
    const size_t n = walls.size();
    const int64_t none = INT64_MAX;
    int64_t best = none, bestIndex = -1;
    const size_t tries = n <= static_cast<size_t>(options.candidates) ? n : options.candidates;
    for (size_t t = 0; t < tries; ++t) {
        const size_t c = tries == n ? t : static_cast<size_t>(random.next() % n);
        const Score s = evaluate(walls, c, options.splitCost, best);
        if (s.valid && (s.cost < best || (s.cost == best && static_cast<int64_t>(c) < bestIndex))) {
            best = s.cost;
            bestIndex = static_cast<int64_t>(c);
        }
    }
    for (size_t c = 0; bestIndex < 0 && c < n; ++c)
        if (evaluate(walls, c, options.splitCost, none).valid)
            bestIndex = static_cast<int64_t>(c);
    return bestIndex;
}

struct Task {
    std::vector<Wall> walls;
    int32_t parent;   // -1 for the root
    bool frontChild;
    int32_t depth;
};

int32_t firstLine(const std::vector<Wall>& walls)
{
    int32_t line = walls[0].line;
    for (const Wall& w : walls)
        line = std::min(line, w.line);
    return line;
}

}   // namespace

bool buildTree(const std::vector<Wall>& walls, const BuildOptions& options, const std::string& name,
               Tree* tree, std::string* error)
{
    *tree = Tree{};
    Random random{0x5eed0f1e7e1ull};
    std::vector<Task> stack;
    if (!walls.empty())
        stack.push_back({walls, -1, false, 1});
    while (!stack.empty()) {
        Task task = std::move(stack.back());
        stack.pop_back();
        const int64_t c = chooseSplitter(task.walls, options, random);
        if (c < 0) {
            *error = name + ":" + std::to_string(firstLine(task.walls)) +
                     ": these walls cannot be separated: every splitter would cut a wall between its "
                     "integer points (move an end point so the walls' lines meet them on integer points)";
            return false;
        }
        const int32_t index = static_cast<int32_t>(tree->nodes.size());
        tree->nodes.push_back({task.walls[c], -1, -1});
        if (task.parent >= 0) {
            TreeNode& parent = tree->nodes[task.parent];
            (task.frontChild ? parent.front : parent.back) = index;
        } else {
            tree->root = index;
        }
        tree->depth = std::max(tree->depth, task.depth);
        if (tree->depth > maxTreeDepth) {
            *error = name + ":" + std::to_string(task.walls[c].line) + ": the tree grows deeper than " +
                     std::to_string(maxTreeDepth) + " levels, more than the game reads";
            return false;
        }
        const Line l = lineOf(task.walls[c]);
        std::vector<Wall> front, back;
        for (size_t i = 0; i < task.walls.size(); ++i) {
            if (static_cast<int64_t>(i) == c)
                continue;
            const Wall& w = task.walls[i];
            const Cut cut = classify(w, l);
            if (cut.place == Place::front) {
                front.push_back(w);
            } else if (cut.place == Place::back) {
                back.push_back(w);
            } else {
                Wall a, b;
                splitWall(w, cut.step, cut.steps, &a, &b);
                ++tree->splits;
                tree->splitPoints.push_back({a.x2, a.y2});
                const bool firstInFront = sideOf(l, w.x1, w.y1) > 0;
                front.push_back(firstInFront ? a : b);
                back.push_back(firstInFront ? b : a);
            }
        }
        task.walls.clear();
        task.walls.shrink_to_fit();
        if (!back.empty())
            stack.push_back({std::move(back), index, false, task.depth + 1});
        if (!front.empty())
            stack.push_back({std::move(front), index, true, task.depth + 1});
    }
    return checkTree(*tree, name, error);
}

bool checkTree(const Tree& tree, const std::string& name, std::string* error)
{
    const size_t n = tree.nodes.size();
    std::vector<int32_t> parent(n, -1);
    std::vector<char> isFront(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const TreeNode& node = tree.nodes[i];
        if (node.front >= 0) {
            parent[node.front] = static_cast<int32_t>(i);
            isFront[node.front] = 1;
        }
        if (node.back >= 0)
            parent[node.back] = static_cast<int32_t>(i);
    }
    auto fail = [&](const Wall& w, const std::string& what) {
        *error = name + ":" + std::to_string(w.line) + ": internal error: " + what;
        return false;
    };
    for (size_t i = 0; i < n; ++i) {
        const Wall& w = tree.nodes[i].wall;
        const int64_t ex = w.x2 - w.x1, ey = w.y2 - w.y1;
        if (ex == 0 && ey == 0)
            return fail(w, "zero-length wall in the tree");
        if (w.nx * ex + w.ny * ey != 0)
            return fail(w, "normal not perpendicular to its wall");
        if (w.nx * ey - w.ny * ex <= 0)
            return fail(w, "normal not to the right of its wall");
        for (const int64_t v : {w.x1, w.y1, w.x2, w.y2, w.nx, w.ny})
            if (v > INT32_MAX || v < INT32_MIN)
                return fail(w, "number beyond 32 bits");
        for (size_t j = i; parent[j] >= 0; j = parent[j]) {
            const Line l = lineOf(tree.nodes[parent[j]].wall);
            const int64_t s1 = sideOf(l, w.x1, w.y1), s2 = sideOf(l, w.x2, w.y2);
            const bool ok = isFront[j] ? (s1 >= 0 && s2 >= 0) : (s1 <= 0 && s2 <= 0);
            if (!ok)
                return fail(w, "wall on the wrong side of an ancestor's line");
        }
    }
    return true;
}

std::string writeTree(const Tree& tree)
{
    std::string out;
    std::vector<int32_t> stack{tree.root};
    char buffer[256];
    while (!stack.empty()) {
        const int32_t i = stack.back();
        stack.pop_back();
        if (i < 0) {
            out += "N\n";
            continue;
        }
        const TreeNode& node = tree.nodes[i];
        const Wall& w = node.wall;
        std::snprintf(buffer, sizeof buffer,
                      "%" PRId64 " %" PRId64 " %" PRId64 " %" PRId64 " %" PRId64 " %" PRId64 " %.4f %.4f\n",
                      w.x1, w.y1, w.x2, w.y2, w.nx, w.ny, w.u1, w.u2);
        out += buffer;
        stack.push_back(node.back);
        stack.push_back(node.front);
    }
    return out;
}
