// The icon: a robot seen down a brick corridor, under the crosshair.
//
// Every pixel averages 8x8 samples of a picture defined on the unit square
// (x to the right, y down), so edges are smooth at every size. Lines are kept
// at least a pixel wide so that the crosshair survives at 16x16.
#include "platform/icon/icon.h"

#include <algorithm>
#include <cmath>

namespace {

struct Colour {
    double r, g, b, a;
};

struct Point {
    double x, y;
};

constexpr int32_t samplesPerSide = 8;

constexpr Colour transparent{0, 0, 0, 0};
constexpr Colour ceiling{0.10, 0.11, 0.16, 1};
constexpr Colour floorColour{0.23, 0.21, 0.19, 1};
constexpr Colour sideBrick{0.62, 0.25, 0.13, 1};
constexpr Colour farBrick{0.42, 0.17, 0.09, 1};
constexpr Colour mortar{0.30, 0.27, 0.24, 1};
constexpr Colour robotFront{0.93, 0.68, 0.16, 1};
constexpr Colour robotSide{0.66, 0.44, 0.08, 1};
constexpr Colour crosshair{1, 1, 1, 1};

// The corridor: the far wall spans this rectangle, the side walls join its
// edges to the corners of the icon.
constexpr double farLeft = 0.34, farRight = 0.66, farTop = 0.30, farBottom = 0.66;
constexpr double margin = 0.02, cornerRadius = 0.17;
constexpr Point robotCentre{0.5, 0.56};
constexpr double robotRadius = 0.2;

bool insideRoundedSquare(Point p)
{
    const double low = margin + cornerRadius, high = 1 - margin - cornerRadius;
    const double dx = std::max({low - p.x, 0.0, p.x - high});
    const double dy = std::max({low - p.y, 0.0, p.y - high});
    return p.x >= margin && p.x <= 1 - margin && p.y >= margin && p.y <= 1 - margin &&
           dx * dx + dy * dy <= cornerRadius * cornerRadius;
}

// A regular octagon with flat top and bottom, as the robots are.
bool insideOctagon(Point p, Point centre, double radius)
{
    const double dx = std::fabs(p.x - centre.x), dy = std::fabs(p.y - centre.y);
    const double apothem = radius * std::cos(M_PI / 8);
    return dx <= apothem && dy <= apothem && dx + dy <= apothem * std::sqrt(2.0);
}

// Brick courses on a wall: v from 0 (top) to 1 (bottom) across the wall's
// height, u along it; every other course shifted by half a brick.
Colour brick(double u, double v, Colour face, double lineWidth)
{
    constexpr int32_t courses = 6;
    const double row = v * courses;
    const int32_t course = static_cast<int32_t>(row);
    const double along = u * 3 + (course % 2 == 0 ? 0.0 : 0.5);
    const bool joint = row - course < lineWidth * courses || along - std::floor(along) < lineWidth * 3;
    return joint ? mortar : face;
}

Colour corridor(Point p, double lineWidth)
{
    if (p.x >= farLeft && p.x <= farRight && p.y >= farTop && p.y <= farBottom)
        return brick((p.x - farLeft) / (farRight - farLeft), (p.y - farTop) / (farBottom - farTop), farBrick,
                     lineWidth * 2);
    const bool left = p.x < farLeft;
    const bool right = p.x > farRight;
    if (left || right) {
        // How far from the icon's edge towards the far wall, 0 to 1.
        const double depth = left ? p.x / farLeft : (1 - p.x) / (1 - farRight);
        const double top = farTop * depth, bottom = 1 - (1 - farBottom) * depth;
        if (p.y >= top && p.y <= bottom)
            return brick(depth, (p.y - top) / (bottom - top), sideBrick, lineWidth);
    }
    return p.y < 0.5 ? ceiling : floorColour;
}

bool onCrosshair(Point p, double lineWidth)
{
    const double half = std::max(0.022, lineWidth / 2);
    const double arm = 0.30, gap = 0.06;
    const double dx = std::fabs(p.x - robotCentre.x), dy = std::fabs(p.y - robotCentre.y);
    return (dy <= half && dx >= gap && dx <= arm) || (dx <= half && dy >= gap && dy <= arm);
}

Colour pictureAt(Point p, double lineWidth)
{
    if (!insideRoundedSquare(p))
        return transparent;
    if (onCrosshair(p, lineWidth))
        return crosshair;
    if (insideOctagon(p, robotCentre, robotRadius))
        return p.x < robotCentre.x + robotRadius * 0.35 ? robotFront : robotSide;
    return corridor(p, lineWidth);
}

uint8_t toByte(double value)
{
    return static_cast<uint8_t>(std::clamp(value, 0.0, 1.0) * 255 + 0.5);
}

}   // namespace

std::vector<uint8_t> paintIcon(int32_t size)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
    const double lineWidth = 1.0 / size;
    constexpr double weight = 1.0 / (samplesPerSide * samplesPerSide);
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            Colour sum{0, 0, 0, 0};
            for (int32_t sy = 0; sy < samplesPerSide; ++sy) {
                for (int32_t sx = 0; sx < samplesPerSide; ++sx) {
                    const Point p{(x + (sx + 0.5) / samplesPerSide) / size,
                                  (y + (sy + 0.5) / samplesPerSide) / size};
                    const Colour c = pictureAt(p, lineWidth);
                    sum.r += c.r * c.a * weight;
                    sum.g += c.g * c.a * weight;
                    sum.b += c.b * c.a * weight;
                    sum.a += c.a * weight;
                }
            }
            uint8_t* out = &pixels[(static_cast<size_t>(y) * size + x) * 4];
            const double alpha = sum.a > 0 ? sum.a : 1;
            out[0] = toByte(sum.r / alpha);
            out[1] = toByte(sum.g / alpha);
            out[2] = toByte(sum.b / alpha);
            out[3] = toByte(sum.a);
        }
    }
    return pixels;
}
