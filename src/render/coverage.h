// The front-to-back BSP traversal and the list of covered screen columns.
#pragma once
#include <cstdint>

struct BspNode;

// One covered run of screen columns.
struct CoverageSpan {
    int32_t first = 0;
    int32_t last = 0;
    CoverageSpan* next = nullptr;
    CoverageSpan* prev = nullptr;
    CoverageSpan* poolNext = nullptr;
};

extern CoverageSpan* coverageHead;
extern int32_t screenFull;

// The two projected ends interpolateAt works between.
struct InterpolationEnds {
    int32_t xs1 = 0;
    double z1 = 1, u1 = 0;
    int32_t xs2 = 0;
    double z2 = 1, u2 = 0;
};
extern InterpolationEnds interpolationEnds;

struct TextureDepth {
    double u = 0;   // texture column coordinate
    double z = 0;   // view depth
};

// Perspective-correct u and depth at screen column x between the ends.
TextureDepth interpolateAt(double x);

// Starts the frame's list with its two sentinels (exit code 3 without spans).
void resetCoverage();
// Makes the frame's wall pieces, nearest first; a null root draws nothing.
void traverseBsp(BspNode* node);
// Projects one wall and cuts it against the coverage list.
void addWallSegment(BspNode* node);

// The focal length: 640 / (2 tan(pi/4)), just under 320.
double focalLength();
