// The bot's map: open cells by their distance from the walls, reached from
// the start by flood fill; walking distances by Dijkstra over the 8-connected
// grid.
#include "botmap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

#include "records/bspnode.h"
#include "splitmix.h"

namespace {

// The one scale between map units and cell indices: learnMap, cx, cy and cellAt must all use it
// alike. distancesFrom counts in cells, so a distance of 10 there is 80 map units.
constexpr double cellSize = 8;       // the map grid
// The flood fill in learnMap leans on this value. Diagonal centres are 11.3 apart, so a point
// between two cells that both keep 14 from a wall is still at least sqrt(14² - 5.66²), about 12.8,
// away from it. No wall can pass between neighbouring free cells, and a larger cellSize or a
// smaller clearance would need that checked again.
constexpr double clearance = 14;     // cells this far from every wall are open
constexpr double placeSize = 32;     // the grid of places to have looked at
constexpr int32_t steerAhead = 14;   // cells of the way down a field looked along

double cross(double ax, double ay, double bx, double by)
{
    return ax * by - ay * bx;
}

// Each pair of cross products tells on which side of one segment the ends of the other lie, and a
// crossing needs opposite sides both times. For (0,0)-(10,0) and (5,-5)-(5,5) they are 50, -50,
// -50 and 50, so the two cross. Zero counts as the side that is not positive, so segments along
// the same line do not cross.
bool segmentsCross(const Segment& a, const Segment& b)
{
    const double d1 = cross(b.x2 - b.x1, b.y2 - b.y1, a.x1 - b.x1, a.y1 - b.y1);
    const double d2 = cross(b.x2 - b.x1, b.y2 - b.y1, a.x2 - b.x1, a.y2 - b.y1);
    const double d3 = cross(a.x2 - a.x1, a.y2 - a.y1, b.x1 - a.x1, b.y1 - a.y1);
    const double d4 = cross(a.x2 - a.x1, a.y2 - a.y1, b.x2 - a.x1, b.y2 - a.y1);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

// Calls visit(neighbour, diagonal) for the cells around cell i on the grid,
// row by row.
template <typename Visit>
void forEachNeighbour(const Map& m, int32_t i, Visit visit)
{
    const int32_t c = i % m.columns, r = i / m.columns;
    for (int32_t dr = -1; dr <= 1; ++dr)
        for (int32_t dc = -1; dc <= 1; ++dc) {
            const int32_t nc = c + dc, nr = r + dr;
            // Columns are tested on their own because an index alone would wrap: the cell right of
            // a row's end would be the first cell of the next row.
            if ((dr == 0 && dc == 0) || nc < 0 || nr < 0 || nc >= m.columns || nr >= m.rows)
                continue;
            visit(nr * m.columns + nc, dr != 0 && dc != 0);
        }
}

// Walks the tree with a stack of its own, so a deep tree costs heap and not call depth. Walls come
// out in no useful order, which is fine because the code here that reads them looks at the whole
// list.
void collectWalls(const BspNode* root, std::vector<Segment>* out)
{
    std::vector<const BspNode*> stack;
    if (root != nullptr)
        stack.push_back(root);
    while (!stack.empty()) {
        const BspNode* n = stack.back();
        stack.pop_back();
        out->push_back({n->x1, n->y1, n->x2, n->y2});
        if (n->front != nullptr)
            stack.push_back(n->front);
        if (n->back != nullptr)
            stack.push_back(n->back);
    }
}

// Cells far enough from every wall.
std::vector<uint8_t> freeCells(const Map& m)
{
    // The cast comes before the multiplication so that the product is formed in size_t.
    std::vector<uint8_t> free(static_cast<size_t>(m.columns) * m.rows, 1);
    for (size_t i = 0; i < free.size(); ++i)
        for (const Segment& w : m.walls)
            if (distanceToSegment(w, m.cx(static_cast<int32_t>(i)), m.cy(static_cast<int32_t>(i))) <
                clearance) {
                free[i] = 0;
                break;
            }
    return free;
}

}   // namespace

// Projects the point on the segment's line and clamps the foot to the segment. For (0,0)-(10,0)
// and the point (13,4), t is 1.3, clamped to 1, and the distance is hypot(3,4) = 5. A segment of
// no length takes t = 0, which avoids a division by zero and measures to its one point.
double distanceToSegment(const Segment& s, double px, double py)
{
    const double ex = s.x2 - s.x1, ey = s.y2 - s.y1;
    const double qx = px - s.x1, qy = py - s.y1;
    const double len2 = ex * ex + ey * ey;
    const double t = len2 > 0 ? std::clamp((qx * ex + qy * ey) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(qx - t * ex, qy - t * ey);
}

double Map::cx(int32_t i) const
{
    // No half cell is added: the origin is the centre of cell 0, which is why cellAt rounds to the
    // nearest index instead of cutting off.
    return originX + cellSize * (i % columns);
}

double Map::cy(int32_t i) const
{
    return originY + cellSize * (i / columns);
}

int32_t Map::cellAt(double x, double y) const
{
    const int32_t c = static_cast<int32_t>(std::lround((x - originX) / cellSize));
    const int32_t r = static_cast<int32_t>(std::lround((y - originY) / cellSize));
    if (c < 0 || r < 0 || c >= columns || r >= rows)
        return -1;
    return r * columns + c;
}

bool Map::clearLine(double ax, double ay, double bx, double by) const
{
    const Segment s{ax, ay, bx, by};
    for (const Segment& w : walls)
        if (segmentsCross(s, w))
            return false;
    return true;
}

bool Map::clearWalk(double ax, double ay, double bx, double by, double margin) const
{
    const double length = std::hypot(bx - ax, by - ay);
    // Samples lie about 4 units apart, both ends included: a length of 30 gives 7 steps and 8
    // points. At least one step keeps the division below from being by zero when both ends
    // coincide.
    const int32_t steps = std::max(1, static_cast<int32_t>(length / 4));
    for (int32_t k = 0; k <= steps; ++k) {
        const double t = static_cast<double>(k) / steps;
        const double x = ax + (bx - ax) * t, y = ay + (by - ay) * t;
        for (const Segment& w : walls)
            if (distanceToSegment(w, x, y) < margin)
                return false;
    }
    // Short walks may have samples almost 8 apart (a length of 7.9 gives one step), so with a
    // small margin a thin wall could slip between two of them.
    return clearLine(ax, ay, bx, by);
}

int32_t Map::nearestOpen(double x, double y) const
{
    const int32_t here = cellAt(x, y);
    int32_t best = -1;
    double bestD = 1e18;
    const int32_t reach = 4;
    // The search covers at most 9 by 9 cells around the point, so an open cell farther off is not
    // found. A point off the grid searches the corner at cell 0 instead.
    const int32_t c0 = here >= 0 ? here % columns : 0, r0 = here >= 0 ? here / columns : 0;
    for (int32_t r = std::max(0, r0 - reach); r <= std::min(rows - 1, r0 + reach); ++r)
        for (int32_t c = std::max(0, c0 - reach); c <= std::min(columns - 1, c0 + reach); ++c) {
            const int32_t i = r * columns + c;
            const double d = std::hypot(cx(i) - x, cy(i) - y);
            // The line test runs through every wall, so it comes last, for cells that would beat
            // the best so far.
            if (open[i] && d < bestD && clearLine(x, y, cx(i), cy(i)))
                best = i, bestD = d;
        }
    return best;
}

Map learnMap(const BspNode* root, double startX, double startY)
{
    Map m;
    collectWalls(root, &m.walls);
    // Starting the bounds at the player's start keeps it on the grid even when there are no walls.
    double minX = startX, minY = startY, maxX = startX, maxY = startY;
    for (const Segment& w : m.walls) {
        minX = std::min({minX, w.x1, w.x2}), maxX = std::max({maxX, w.x1, w.x2});
        minY = std::min({minY, w.y1, w.y2}), maxY = std::max({maxY, w.y1, w.y2});
    }
    m.originX = std::floor(minX / cellSize) * cellSize;
    m.originY = std::floor(minY / cellSize) * cellSize;
    // The two extra cells put the last centre beyond the farthest wall: a span of 100 gives 12 + 2
    // = 14 columns, the last centred at 104.
    m.columns = static_cast<int32_t>((maxX - m.originX) / cellSize) + 2;
    m.rows = static_cast<int32_t>((maxY - m.originY) / cellSize) + 2;
    const std::vector<uint8_t> free = freeCells(m);
    // Open: free cells reached from the start without crossing a wall.
    m.open = free;
    // nearestOpen reads m.open, so that holds all free cells for this one call; then it is cleared
    // to serve as the fill's visited marks. Without a start cell it stays all closed.
    const int32_t start = m.nearestOpen(startX, startY);
    m.open.assign(free.size(), 0);
    std::queue<int32_t> queue;
    if (start >= 0 && free[start]) {
        m.open[start] = 1;
        queue.push(start);
    }
    while (!queue.empty()) {
        const int32_t i = queue.front();
        queue.pop();
        forEachNeighbour(m, i, [&](int32_t j, bool) {
            if (free[j] && !m.open[j]) {
                // Marked when queued, not when taken out, so a cell enters the queue only once.
                m.open[j] = 1;
                queue.push(j);
            }
        });
    }
    return m;
}

std::vector<double> distancesFrom(const Map& m, int32_t from)
{
    std::vector<double> dist(m.open.size(), std::numeric_limits<double>::infinity());
    if (from < 0)
        return dist;
    using Item = std::pair<double, int32_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
    dist[from] = 0;
    queue.push({0, from});
    while (!queue.empty()) {
        // Plain names, not a structured binding: the lambda below takes d, and
        // the browser build's clang cannot capture a binding.
        const double d = queue.top().first;
        const int32_t i = queue.top().second;
        queue.pop();
        // The queue cannot lower an entry, so a cell is pushed again whenever a shorter way turns
        // up; the older, longer entries are dropped here.
        if (d > dist[i])
            continue;
        forEachNeighbour(m, i, [&](int32_t j, bool diagonal) {
            const double step = diagonal ? 1.41421356 : 1.0;
            if (m.open[j] && d + step < dist[j]) {
                dist[j] = d + step;
                queue.push({dist[j], j});
            }
        });
    }
    return dist;
}

int32_t steerCell(const Map& m, const std::vector<double>& field, int32_t here, double x, double y)
{
    std::vector<int32_t> path{here};
    for (int32_t step = 0; step < steerAhead; ++step) {
        const int32_t i = path.back();
        int32_t next = i;
        forEachNeighbour(m, i, [&](int32_t j, bool) {
            // Only a strictly smaller value moves on, so the path cannot circle, and it ends at
            // the field's lowest point. If `here` and its neighbours are all infinite, the path
            // stays at `here`.
            if (field[j] < field[next])
                next = j;
        });
        if (next == i)
            break;
        path.push_back(next);
    }
    // Tries the farthest cell first and stops before index 0, which is `here` itself. The margin
    // is less than the cells' clearance of 14, which leaves room for a player standing off a
    // cell's centre.
    for (size_t k = path.size(); k-- > 1;)
        if (m.clearWalk(x, y, m.cx(path[k]), m.cy(path[k]), 11.8))
            return path[k];
    return path.size() > 1 ? path[1] : path[0];
}

double Places::x(size_t i) const
{
    // Unlike a map cell, a place has its corner at the origin, hence the half: place 0 spans 0 to
    // 32 with its centre at 16.
    return originX + placeSize * (static_cast<int32_t>(i) % columns) + placeSize / 2;
}

double Places::y(size_t i) const
{
    return originY + placeSize * (static_cast<int32_t>(i) / columns) + placeSize / 2;
}

// Has no range check: the point must lie within the grid, or the index may name another place or
// none.
size_t Places::at(double px, double py) const
{
    const int32_t c = static_cast<int32_t>((px - originX) / placeSize);
    const int32_t r = static_cast<int32_t>((py - originY) / placeSize);
    return static_cast<size_t>(r * columns + c);
}

Places placesOf(const Map& m)
{
    Places p;
    p.originX = m.originX;
    p.originY = m.originY;
    p.columns = static_cast<int32_t>(m.columns * cellSize / placeSize) + 1;
    p.rows = static_cast<int32_t>(m.rows * cellSize / placeSize) + 1;
    p.open.assign(static_cast<size_t>(p.columns * p.rows), 0);
    for (size_t i = 0; i < p.open.size(); ++i) {
        // The last place can have its centre off the map grid: 14 columns make 4 places, and the
        // fourth is centred at 112, which is cell 14, so cellAt gives -1.
        const int32_t cell = m.cellAt(p.x(i), p.y(i));
        p.open[i] = cell >= 0 && m.open[cell];
    }
    return p;
}

int32_t nearestUnexplored(const Map& m, const Places& places, const std::vector<double>& fromHere,
                          SplitMix64& dice, std::vector<uint8_t>* explored)
{
    int32_t goal = -1;
    for (int32_t pass = 0; pass < 2 && goal < 0; ++pass) {
        double best = 1e18;
        for (size_t i = 0; i < explored->size(); ++i) {
            if ((*explored)[i] || !places.open[i])
                continue;
            const int32_t cell = m.cellAt(places.x(i), places.y(i));
            if (cell < 0 || !m.open[cell] || !std::isfinite(fromHere[cell]))
                continue;
            // The jitter is in cells, like the distance. A number is drawn only for places that
            // pass the tests above, so changing those tests shifts the later draws and changes the
            // game a seed plays.
            const double cost = fromHere[cell] + dice.below(6);
            if (cost < best)
                best = cost, goal = cell;
        }
        // Also reached when the places left over cannot be walked to. The second pass then
        // searches them all afresh; if that fails too, the goal stays -1.
        if (goal < 0)
            std::fill(explored->begin(), explored->end(), 0);   // all looked at: look again
    }
    return goal;
}
