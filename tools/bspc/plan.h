// Level plans: the human-editable text a level designer writes, read into one-sided walls.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Walls are 35 units high and the texture 500 rows: this many texture
// columns per unit of length keep the texels square.
constexpr double texelsPerUnit = 500.0 / 35.0;

// Plan coordinates beyond this magnitude are refused, so that every side
// test of the compiler fits a 64-bit integer with room to spare.
constexpr int64_t maxPlanCoordinate = 100000000;

// A plan of more points is refused before it is stored: far beyond any
// level, and what keeps the compiler's memory bounded.
constexpr int64_t maxPlanPoints = int64_t{1} << 20;

// The largest plan (or ring source) read, in bytes.
constexpr size_t maxPlanBytes = size_t{64} << 20;

// Texture columns run on along a polyline; beyond this a double no longer
// keeps the fractions the level file prints, so longer runs are refused.
constexpr int64_t maxTextureCoordinate = 1000000000000;

// One wall as the compiler sees it: P1 -> P2 runs left to right as seen from
// the front, so the front lies to the right of the direction P1 -> P2; the
// integer normal (nx, ny) is (ey, -ex) reduced to coprime components.
struct Wall {
    int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int64_t nx = 0, ny = 0;
    double u1 = 0, u2 = 0;   // texture columns at P1 and P2
    int32_t line = 0;        // plan line of the point that starts this wall
};

// One polyline of the plan, kept for the picture.
struct Polyline {
    std::vector<int64_t> xs, ys;   // points as written
    bool closed = false;
    bool pillar = false;   // closed and solid: its inside is no open space
    int32_t line = 0;      // line of its keyword
};

struct Plan {
    std::vector<Wall> walls;
    std::vector<Polyline> polylines;
};

// Reads a plan from text. On a refusal returns false with error set to
// "NAME:LINE: what is wrong".
bool parsePlan(const std::string& text, const std::string& name, Plan* plan, std::string* error);

// Where every game puts the player, and the room it needs around it there:
// a little more than the collision distance, so the first turn is free.
constexpr double startX = 50.0, startY = 50.0;
constexpr double startClearance = 12;

// Refuses a plan whose start lies outside every room (or inside a pillar) or
// closer than startClearance to a wall, with "NAME:LINE: what is wrong".
bool checkStart(const Plan& plan, const std::string& name, std::string* error);

// Reads a whole file of at most maxPlanBytes into text; false when it
// cannot be read.
bool readTextFile(const std::string& path, std::string* text);

// The integer normal pointing to the right of P1 -> P2, reduced by the gcd.
void wallNormal(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t* nx, int64_t* ny);

int64_t gcd64(int64_t a, int64_t b);
