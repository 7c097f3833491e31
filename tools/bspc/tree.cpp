// Builds the level's BSP tree from one-sided walls, with exact integer side tests throughout.
#include "tree.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <tuple>

#include "splitmix.h"
#include "tokens.h"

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

// Positions still in a list, found by their rank as walls leave it: a
// Fenwick tree of counts, so both take O(log n).
class Ranks {
public:
    explicit Ranks(size_t n) : counts_(n + 1, 1), size_(n)
    {
        counts_[0] = 0;
        for (size_t i = 1; i <= n; ++i)
            if (const size_t parent = i + (i & (~i + 1)); parent <= n)
                counts_[parent] += counts_[i];
    }
    void remove(size_t position)
    {
        for (size_t i = position + 1; i <= size_; i += i & (~i + 1))
            --counts_[i];
    }
    size_t position(size_t rank) const
    {
        size_t at = 0, left = rank + 1;
        for (size_t step = std::bit_floor(size_); step > 0; step >>= 1)
            if (at + step <= size_ && counts_[at + step] < left) {
                at += step;
                left -= counts_[at];
            }
        return at;
    }

private:
    std::vector<size_t> counts_;
    size_t size_;
};

// The walls a splitter is chosen among, by rank: all of a task's, or those
// still in a chain, some known to have every other wall on one side.
struct Candidates {
    const std::vector<Wall>& walls;
    size_t count;
    const std::vector<char>* alive = nullptr;      // null: every wall
    const std::vector<char>* oneSided = nullptr;   // null: none known
    const Ranks* ranks = nullptr;                  // null: rank is position

    size_t position(size_t rank) const { return ranks != nullptr ? ranks->position(rank) : rank; }
    bool in(size_t i) const { return alive == nullptr || (*alive)[i] != 0; }
};

// Cost of the splitter at position c: splits weighed against imbalance;
// gives up once it cannot beat best or meets a wall it could not cut on an
// integer point. A wall with every other one on one side costs the
// imbalance of all of them, without a look.
Score evaluate(const Candidates& set, size_t c, int64_t splitCost, int64_t best)
{
    if (set.oneSided != nullptr && (*set.oneSided)[c] != 0)
        return {true, static_cast<int64_t>(set.count) - 1};
    const Line l = lineOf(set.walls[c]);
    int64_t front = 0, back = 0, splits = 0;
    for (size_t i = 0; i < set.walls.size(); ++i) {
        if (i == c || !set.in(i))
            continue;
        const Cut cut = classify(set.walls[i], l);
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

// The rank of the best of a sample of candidate splitters; when none of
// them can cut the others on integer points, the first wall that can; -1
// when no wall can.
int64_t chooseSplitter(const Candidates& set, const BuildOptions& options, Random& random)
{
    const size_t n = set.count;
    const int64_t none = INT64_MAX;
    int64_t best = none, bestIndex = -1;
    const size_t tries = n <= static_cast<size_t>(options.candidates) ? n : options.candidates;
    for (size_t t = 0; t < tries; ++t) {
        const size_t c = tries == n ? t : static_cast<size_t>(random.next() % n);
        const Score s = evaluate(set, set.position(c), options.splitCost, best);
        if (s.valid && (s.cost < best || (s.cost == best && static_cast<int64_t>(c) < bestIndex))) {
            best = s.cost;
            bestIndex = static_cast<int64_t>(c);
        }
    }
    for (size_t c = 0; bestIndex < 0 && c < n; ++c)
        if (evaluate(set, set.position(c), options.splitCost, none).valid)
            bestIndex = static_cast<int64_t>(c);
    return bestIndex;
}

struct Task {
    std::vector<Wall> walls;
    int32_t parent;   // -1 for the root
    bool frontChild;
    int32_t depth;
    bool oneWay = false;   // the splitter above sent every other wall to this side
};

int32_t firstLine(const std::vector<Wall>& walls)
{
    int32_t line = walls[0].line;
    for (const Wall& w : walls)
        line = std::min(line, w.line);
    return line;
}

// Adds the node of wall w under the task's parent.
int32_t addNode(const Wall& w, const Task& task, Tree* tree)
{
    const int32_t index = static_cast<int32_t>(tree->nodes.size());
    tree->nodes.push_back({w, -1, -1});
    if (task.parent >= 0) {
        TreeNode& parent = tree->nodes[task.parent];
        (task.frontChild ? parent.front : parent.back) = index;
    } else {
        tree->root = index;
    }
    tree->depth = std::max(tree->depth, task.depth);
    return index;
}

std::string tooDeep(const std::string& name, const Wall& w)
{
    return name + ":" + std::to_string(w.line) + ": the tree grows deeper than " +
           std::to_string(maxTreeDepth) + " levels, more than the game reads";
}

// --- Chains -----------------------------------------------------------
//
// A wall with every other wall of its set on one side of its line (the
// walls of a convex room or pillar, walls in a row facing one way) divides
// nothing: chosen as the splitter, it leaves the rest to one child, and it
// keeps that property as walls leave the set. Such walls are found for the
// whole set at once in O(n log n) from the convex hull of the end points;
// then each step of the chain they make costs O(log n), not a look at every
// wall, and a chain too deep for the game is refused in time that does not
// grow with the walls times the depth. The steps are the very ones the
// general choice makes, draw for draw, so every plan compiles as before.

using Point = std::pair<int64_t, int64_t>;
using LineKey = std::tuple<int64_t, int64_t, int64_t>;   // reduced normal, offset

int64_t cross(const Point& o, const Point& a, const Point& b)
{
    return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
}

// The hull's corners, counter-clockwise, without points on its edges.
std::vector<Point> convexHull(std::vector<Point> points)
{
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3)
        return points;
    std::vector<Point> hull(2 * points.size());
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1);
    return hull;
}

LineKey orientedLine(const Wall& w)
{
    return {w.nx, w.ny, w.nx * w.x1 + w.ny * w.y1};
}

LineKey reversed(const LineKey& l)
{
    return {-std::get<0>(l), -std::get<1>(l), -std::get<2>(l)};
}

// The line whatever its facing: the normal that points to +x (or to +y).
LineKey unorientedLine(const LineKey& l)
{
    const bool positive = std::get<0>(l) > 0 || (std::get<0>(l) == 0 && std::get<1>(l) > 0);
    return positive ? l : reversed(l);
}

LineKey edgeLine(const Point& a, const Point& b)
{
    Wall w;
    w.x1 = a.first, w.y1 = a.second;
    wallNormal(a.first, a.second, b.first, b.second, &w.nx, &w.ny);
    return unorientedLine(orientedLine(w));
}

size_t countOf(const std::vector<LineKey>& sorted, const LineKey& key)
{
    const auto [first, last] = std::equal_range(sorted.begin(), sorted.end(), key);
    return static_cast<size_t>(last - first);
}

// Which walls have every other wall on one side of their line. A line
// through the inside of the hull has end points on both sides; one along a
// hull edge has them all on the side of the inside, and the walls on it
// count with their facing (the same way in front, the other way behind).
std::vector<char> oneSidedWalls(const std::vector<Wall>& walls)
{
    std::vector<Point> ends;
    std::vector<LineKey> lines;
    for (const Wall& w : walls) {
        ends.push_back({w.x1, w.y1});
        ends.push_back({w.x2, w.y2});
        lines.push_back(orientedLine(w));
    }
    std::sort(lines.begin(), lines.end());
    const std::vector<Point> hull = convexHull(std::move(ends));
    std::vector<LineKey> edges;
    for (size_t i = 0; hull.size() >= 3 && i < hull.size(); ++i)
        edges.push_back(edgeLine(hull[i], hull[(i + 1) % hull.size()]));
    std::sort(edges.begin(), edges.end());
    std::vector<char> oneSided(walls.size(), 0);
    for (size_t i = 0; i < walls.size(); ++i) {
        const LineKey line = orientedLine(walls[i]);
        const size_t facingItsWay = countOf(lines, line), facingAway = countOf(lines, reversed(line));
        if (hull.size() < 3) {   // all on one line
            oneSided[i] = facingItsWay == 1 || facingAway == 0;
            continue;
        }
        if (!std::binary_search(edges.begin(), edges.end(), unorientedLine(line)))
            continue;
        int64_t inside = 0;   // the side the hull's inside lies on
        for (size_t k = 0; k < 3 && inside == 0; ++k)
            inside = sideOf(lineOf(walls[i]), hull[k].first, hull[k].second);
        oneSided[i] = inside > 0 ? facingAway == 0 : facingItsWay == 1;
    }
    return oneSided;
}

enum class ChainEnd { laid, splitter, refused };

// Lays the nodes of a task's walls while the chosen splitter has every
// other wall on one side, each under the one before. Ends when the task's
// walls are all laid, or with *splitter the rank of a splitter that divides
// the walls left, which are then the task's walls, in their order.
ChainEnd layChain(Task& task, const BuildOptions& options, Random& random, const std::string& name,
                  Tree* tree, std::string* error, int64_t* splitter)
{
    std::vector<Wall>& walls = task.walls;
    const std::vector<char> oneSided = oneSidedWalls(walls);
    std::vector<char> alive(walls.size(), 1);
    Ranks ranks(walls.size());
    Candidates set{walls, walls.size(), &alive, &oneSided, &ranks};
    while (true) {
        *splitter = chooseSplitter(set, options, random);
        const size_t at = *splitter >= 0 ? set.position(static_cast<size_t>(*splitter)) : 0;
        if (*splitter < 0 || !oneSided[at]) {
            std::vector<Wall> left;
            for (size_t i = 0; i < walls.size(); ++i)
                if (alive[i])
                    left.push_back(walls[i]);
            walls = std::move(left);
            return ChainEnd::splitter;
        }
        const int32_t index = addNode(walls[at], task, tree);
        if (tree->depth > maxTreeDepth) {
            *error = tooDeep(name, walls[at]);
            return ChainEnd::refused;
        }
        if (set.count == 1)
            return ChainEnd::laid;
        const Wall& other = walls[set.position(*splitter == 0 ? 1 : 0)];
        task.frontChild = classify(other, lineOf(walls[at])).place == Place::front;
        task.parent = index;
        ++task.depth;
        alive[at] = 0;
        ranks.remove(at);
        --set.count;
    }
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
        int64_t c = -1;
        // Small sets are weighed whole as fast as a chain is laid.
        if (task.oneWay && task.walls.size() > static_cast<size_t>(options.candidates)) {
            const ChainEnd end = layChain(task, options, random, name, tree, error, &c);
            if (end == ChainEnd::refused)
                return false;
            if (end == ChainEnd::laid)
                continue;
        } else {
            c = chooseSplitter(Candidates{task.walls, task.walls.size()}, options, random);
        }
        if (c < 0) {
            *error = name + ":" + std::to_string(firstLine(task.walls)) +
                     ": these walls cannot be separated: every splitter would cut a wall between its "
                     "integer points (move an end point so the walls' lines meet them on integer points)";
            return false;
        }
        const int32_t index = addNode(task.walls[c], task, tree);
        if (tree->depth > maxTreeDepth) {
            *error = tooDeep(name, task.walls[c]);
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
        const bool oneWay = front.empty() || back.empty();
        if (!back.empty())
            stack.push_back({std::move(back), index, false, task.depth + 1, oneWay});
        if (!front.empty())
            stack.push_back({std::move(front), index, true, task.depth + 1, oneWay});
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
    while (!stack.empty()) {
        const int32_t i = stack.back();
        stack.pop_back();
        if (i < 0) {
            out += "N\n";
            continue;
        }
        const TreeNode& node = tree.nodes[i];
        const Wall& w = node.wall;
        for (const int64_t v : {w.x1, w.y1, w.x2, w.y2, w.nx, w.ny})
            out += std::to_string(v) + " ";
        out += fixedDecimals(w.u1, 4) + " " + fixedDecimals(w.u2, 4) + "\n";
        stack.push_back(node.back);
        stack.push_back(node.front);
    }
    return out;
}
