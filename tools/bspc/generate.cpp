// Writes benchmark plans: a room of cells, each but the start's holding a pillar of a random shape.
#include "generate.h"

#include <vector>

namespace {

constexpr int64_t cellSize = 100;

struct Shape {
    const char* name;
    std::vector<int> points;   // x y pairs around the cell's centre
};

// Pillar shapes, none wider than 60 units, so neighbours keep 40 units apart.
// The kite's sides climb 2 in 1, so some splitters meet them between integer points.
const Shape shapes[] = {
    {"square", {-15, -15, 15, -15, 15, 15, -15, 15}},
    {"diamond", {0, -20, 20, 0, 0, 20, -20, 0}},
    {"octagon", {-8, -20, 8, -20, 20, -8, 20, 8, 8, 20, -8, 20, -20, 8, -20, -8}},
    {"L", {-20, -20, 20, -20, 20, -5, -5, -5, -5, 20, -20, 20}},
    {"kite", {0, -20, 10, 0, 0, 20, -10, 0}},
    {"slab", {-20, -2, 20, -2, 20, 2, -20, 2}},
};

struct Random {
    uint64_t state;
    uint64_t next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return state >> 33;
    }
};

}   // namespace

std::string generatePlan(int64_t walls, uint64_t seed)
{
    if (walls < 4)
        walls = 4;
    int64_t side = 1;   // cells per side; the border has one wall per cell edge
    while (4 * side + 5 * (side * side - 1) < walls)
        ++side;
    Random random{seed};
    std::string out = "# Generated benchmark plan: about " + std::to_string(walls) + " walls, " +
                      std::to_string(side) + " x " + std::to_string(side) + " cells of " +
                      std::to_string(cellSize) + " units; the start cell (0, 0) is empty.\n";
    const int64_t far = side * cellSize;
    out += "room\n";
    for (int64_t i = 0; i < side; ++i)
        out += "  " + std::to_string(i * cellSize) + " 0\n";
    for (int64_t i = 0; i < side; ++i)
        out += "  " + std::to_string(far) + " " + std::to_string(i * cellSize) + "\n";
    for (int64_t i = side; i > 0; --i)
        out += "  " + std::to_string(i * cellSize) + " " + std::to_string(far) + "\n";
    for (int64_t i = side; i > 0; --i)
        out += "  0 " + std::to_string(i * cellSize) + "\n";
    int64_t count = 4 * side;
    for (int64_t cell = 1; cell < side * side && count < walls; ++cell) {
        const Shape& shape = shapes[random.next() % std::size(shapes)];
        const int64_t cx =
            (cell % side) * cellSize + cellSize / 2 + static_cast<int64_t>(random.next() % 11) - 5;
        const int64_t cy =
            (cell / side) * cellSize + cellSize / 2 + static_cast<int64_t>(random.next() % 11) - 5;
        out += std::string("pillar  # ") + shape.name + "\n";
        for (size_t k = 0; k + 1 < shape.points.size(); k += 2)
            out += "  " + std::to_string(cx + shape.points[k]) + " " +
                   std::to_string(cy + shape.points[k + 1]) + "\n";
        count += static_cast<int64_t>(shape.points.size() / 2);
    }
    return out;
}
