// Game folders of the benchmark's own: robot files for the classic level and
// the open hall with its fields of robots.
#include "folders.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "measure.h"
#include "splitmix.h"

namespace fs = std::filesystem;

void copyAssets(const std::string& data, const fs::path& dir, bool withLevel)
{
    fs::create_directories(dir);
    for (const char* name :
         {"wall.bmp", "Cour14.fnt", "laugh1.pcm", "explosi1.pcm", "test.bsp", "gegner.dat"})
        if (withLevel || (std::strcmp(name, "test.bsp") != 0 && std::strcmp(name, "gegner.dat") != 0))
            fs::copy_file(fs::path(data) / name, dir / name, fs::copy_options::overwrite_existing);
}

void writeRing(std::ostream& out, double x, double y)
{
    const int32_t x1 = static_cast<int32_t>(x) - 10, x2 = static_cast<int32_t>(x) + 10,
                  yi = static_cast<int32_t>(y);
    out << "2\n"
        << x1 << ' ' << yi << ' ' << (x2 + x1) << ' ' << (2 * yi) << " 0 0\n"
        << x2 << ' ' << yi << ' ' << (x1 + x2) << ' ' << (2 * yi) << " 0 0\n";
}

void writeStanding(std::ostream& out, int32_t x, int32_t y)
{
    out << "1\n" << x << ' ' << y << ' ' << 2 * x << ' ' << 2 * y << " 0 0\n";
}

void writeSpreadRobots(const fs::path& path, int32_t count)
{
    struct Lane {
        double x1, x2, y;
    };
    const Lane lanes[] = {
        {175, 375, 305},   // the corridor to the hall
        {430, 700, 258},   // the hall, south of the middle column
        {485, 655, 440},   // the hall, north part
        {50, 1270, 625},   // the gallery, south of the colonnade
        {50, 1270, 695},   // the gallery, north of it
    };
    constexpr int32_t laneCount = 5;
    std::ofstream out(path);
    out << count << '\n';
    const int32_t perLane = (count + laneCount - 1) / laneCount;
    for (int32_t k = 0; k < count; ++k) {
        const Lane& lane = lanes[k % laneCount];
        const double t = (k / laneCount + 0.5) / perLane;
        writeRing(out, lane.x1 + t * (lane.x2 - lane.x1), lane.y);
    }
}

void writeStandingField(const fs::path& path, int32_t count)
{
    std::ofstream out(path);
    out << count << '\n';
    const int32_t across = std::max<int32_t>(1, static_cast<int32_t>(std::sqrt(count * 1.6)));
    const int32_t deep = (count + across - 1) / across;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t i = k % across, j = k / across;
        const int32_t x = 8 + (across == 1 ? 67 : i * 134 / (across - 1));
        const int32_t y = 152 - (deep == 1 ? 0 : j * 82 / (deep - 1));
        writeStanding(out, x, y);
    }
}

std::string swayScript()
{
    std::string text = "1 +g\n";
    for (int32_t i = 0; i < 10; ++i)
        text += "8 left\n16 right\n8 left\n";
    return text;
}

// ---- The open field ----

namespace {

// The player starts at (50, 50). The hall's walls stand 500 from it, so
// they are low on the screen; the robots fill the square of 400 round the
// start but for the middle 80, where the player turns.
constexpr int32_t startX = 50;
constexpr int32_t startY = 50;
constexpr int32_t hallHalf = 500;
constexpr int32_t fieldHalf = 200;
constexpr int32_t clearHalf = 40;

struct Place {
    int32_t x, y;
};

bool inField(double x, double y)
{
    const double dx = std::fabs(x - startX), dy = std::fabs(y - startY);
    return dx <= fieldHalf && dy <= fieldHalf && !(dx < clearHalf && dy < clearHalf);
}

// The points of the finest square grid over the field with at least count
// points, thinned evenly to count, row by row.
std::vector<Place> gridPlaces(int32_t count)
{
    std::vector<Place> points;
    for (int32_t across = 2; static_cast<int32_t>(points.size()) < count; ++across) {
        points.clear();
        const double spacing = 2.0 * fieldHalf / across;
        for (int32_t j = 0; j < across; ++j)
            for (int32_t i = 0; i < across; ++i) {
                const double x = startX - fieldHalf + (i + 0.5) * spacing;
                const double y = startY - fieldHalf + (j + 0.5) * spacing;
                if (inField(x, y))
                    points.push_back(
                        {static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y))});
            }
    }
    std::vector<Place> places;
    const int64_t total = static_cast<int64_t>(points.size());
    for (int64_t k = 0; k < count; ++k)
        places.push_back(points[static_cast<size_t>(k * total / count)]);
    return places;
}

std::vector<Place> scatteredPlaces(int32_t count)
{
    SplitMix64 random{20240601};
    std::vector<Place> places;
    while (static_cast<int32_t>(places.size()) < count) {
        const int32_t x = startX - fieldHalf + random.below(2 * fieldHalf + 1);
        const int32_t y = startY - fieldHalf + random.below(2 * fieldHalf + 1);
        if (inField(x, y))
            places.push_back({x, y});
    }
    return places;
}

}   // namespace

const char* fieldKindName(FieldKind kind)
{
    return kind == FieldKind::grid ? "grid" : kind == FieldKind::scattered ? "scattered" : "patrol";
}

bool makeHall(const std::string& data, const std::string& bspc, const fs::path& dir)
{
    copyAssets(data, dir, false);
    const int32_t w = startX - hallHalf, e = startX + hallHalf, s = startY - hallHalf, n = startY + hallHalf;
    const fs::path plan = dir / "hall.plan";
    std::ofstream(plan) << "# An open hall: four walls 500 from the start\nroom\n  " << w << ' ' << s << "  "
                        << e << ' ' << s << "  " << e << ' ' << n << "  " << w << ' ' << n << '\n';
    return run("'" + bspc + "' '" + plan.string() + "' -o '" + (dir / "test.bsp").string() + "'");
}

void writeField(const fs::path& path, FieldKind kind, int32_t count)
{
    const std::vector<Place> places =
        kind == FieldKind::scattered ? scatteredPlaces(count) : gridPlaces(count);
    std::ofstream out(path);
    out << count << '\n';
    for (const Place& p : places)
        if (kind == FieldKind::patrol)
            writeRing(out, p.x, p.y);
        else
            writeStanding(out, p.x, p.y);
}

std::string turnScript()
{
    return "1 +g\n242 left\n";
}
