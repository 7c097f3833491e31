// The bot's map of a level, as a player learns it: the walls, a grid of the
// open places one can walk to from the start, walking distances over it,
// the way down such a field, and the places worth having looked at.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct BspNode;

struct Segment {
    double x1, y1, x2, y2;
};

double distanceToSegment(const Segment& s, double px, double py);

// The walls, and a grid of cells: open where one can walk from the start,
// keeping clear of every wall.
struct Map {
    std::vector<Segment> walls;
    double originX = 0, originY = 0;
    int32_t columns = 0, rows = 0;
    std::vector<uint8_t> open;

    double cx(int32_t i) const;   // the cell's centre
    double cy(int32_t i) const;
    int32_t cellAt(double x, double y) const;   // -1 off the grid
    // True when no wall crosses the segment.
    bool clearLine(double ax, double ay, double bx, double by) const;
    // True when a walk along the segment keeps margin from every wall.
    bool clearWalk(double ax, double ay, double bx, double by, double margin) const;
    // The open cell nearest to (x, y) that a straight line reaches; -1 when none.
    int32_t nearestOpen(double x, double y) const;
};

Map learnMap(const BspNode* root, double startX, double startY);

// Walking distances over the open cells from one cell to all others
// (infinite where it cannot walk; all of them for from = -1).
std::vector<double> distancesFrom(const Map& m, int32_t from);

// Where to steer from (x, y), in cell `here`, on the way down `field`: the
// farthest of the next cells downhill that a clear walk reaches, else the
// next one.
int32_t steerCell(const Map& m, const std::vector<double>& field, int32_t here, double x, double y);

// A coarser grid of the places worth having looked at.
struct Places {
    double originX = 0, originY = 0;
    int32_t columns = 0, rows = 0;
    std::vector<uint8_t> open;   // the place's centre lies in an open cell

    size_t size() const { return open.size(); }
    double x(size_t i) const;   // the place's centre
    double y(size_t i) const;
    size_t at(double x, double y) const;   // the place holding a point of the map
};

Places placesOf(const Map& m);

struct SplitMix64;

// The open cell of the place not yet explored that is nearest on foot by
// `fromHere` (with a jitter of the dice, so that seeds go different ways);
// when every place is explored, they all count as unexplored again. -1 when
// none can be walked to.
int32_t nearestUnexplored(const Map& m, const Places& places, const std::vector<double>& fromHere,
                          SplitMix64& dice, std::vector<uint8_t>* explored);
