// Turns ring sources into gegner.dat, cutting long sides into legs the robots walk at a steady pace.
#include "rings.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "tokens.h"

namespace {

struct Corner {
    int64_t x, y;
};

// Cuts the closed ring of corners into waypoints no more than step apart.
Ring ringOf(const std::vector<Corner>& corners, double step)
{
    std::vector<Corner> points;
    const size_t n = corners.size();
    for (size_t i = 0; i < n; ++i) {
        const Corner a = corners[i], b = corners[(i + 1) % n];
        const double length = std::hypot(static_cast<double>(b.x - a.x), static_cast<double>(b.y - a.y));
        const int64_t legs = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(length / step)));
        for (int64_t k = 0; k < legs; ++k) {
            const double t = static_cast<double>(k) / static_cast<double>(legs);
            points.push_back({a.x + static_cast<int64_t>(std::lround((b.x - a.x) * t)),
                              a.y + static_cast<int64_t>(std::lround((b.y - a.y) * t))});
        }
    }
    Ring ring;
    for (size_t i = 0; i < points.size(); ++i) {
        const Corner w = points[i], next = points[(i + 1) % points.size()];
        ring.push_back({w.x, w.y, next.x + w.x, next.y + w.y});   // heads exactly for the next waypoint
    }
    return ring;
}

}   // namespace

bool parseRingSource(const std::string& text, const std::string& name, std::vector<Ring>* rings,
                     std::string* error)
{
    std::istringstream in(text);
    std::string lineText;
    int32_t line = 0, robotLine = 0;
    bool active = false;
    double step = 80;
    std::vector<Corner> corners;
    auto fail = [&](int32_t at, const std::string& what) {
        *error = name + ":" + std::to_string(at) + ": " + what;
        return false;
    };
    auto finish = [&]() {
        if (!active)
            return true;
        if (corners.empty())
            return fail(robotLine, "a robot needs at least one point");
        rings->push_back(ringOf(corners, step));
        corners.clear();
        return true;
    };
    while (std::getline(in, lineText)) {
        ++line;
        const std::vector<std::string> tokens = tokensOf(lineText);
        if (tokens.empty())
            continue;
        if (tokens[0] == "robot") {
            if (!finish())
                return false;
            active = true;
            robotLine = line;
            step = 80;
            for (size_t t = 1; t < tokens.size(); ++t) {
                char* end = nullptr;
                if (tokens[t].rfind("step=", 0) != 0)
                    return fail(line, "unknown option \"" + tokens[t] + "\" (step=S)");
                step = std::strtod(tokens[t].c_str() + 5, &end);
                if (*end != '\0' || !(step >= 1))
                    return fail(line, "step must be a number of at least 1");
            }
            continue;
        }
        const char first = tokens[0][0];
        if ((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'))
            return fail(line, "unknown keyword \"" + tokens[0] + "\" (robot)");
        if (!active)
            return fail(line, "points before any robot");
        if (tokens.size() % 2 != 0)
            return fail(line, "points come in pairs: x y");
        for (size_t t = 0; t < tokens.size(); t += 2) {
            Corner c{};
            if (!parseInteger(tokens[t], &c.x) || !parseInteger(tokens[t + 1], &c.y))
                return fail(line, "coordinates must be integers");
            if (std::llabs(c.x) > 100000000 || std::llabs(c.y) > 100000000)
                return fail(line, "coordinate beyond +-100000000");
            corners.push_back(c);
        }
    }
    if (!finish())
        return false;
    if (rings->empty())
        return fail(line > 0 ? line : 1, "no robots");
    return true;
}

std::string writeRobotFile(const std::vector<Ring>& rings)
{
    std::string out = std::to_string(rings.size()) + "\n";
    for (const Ring& ring : rings) {
        out += std::to_string(ring.size()) + "\n";
        for (const RingPoint& p : ring)
            out += std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.legX) + " " +
                   std::to_string(p.legY) + " 0 0\n";
    }
    return out;
}

bool readRobotFile(const std::string& text, std::vector<Ring>* rings, std::string* error)
{
    std::istringstream in(text);
    int64_t count = 0;
    if (!(in >> count) || count < 0) {
        *error = "bad robot count";
        return false;
    }
    // As in the game: a count of 0 means no robot and nothing more to read.
    for (int64_t r = 0; r < count; ++r) {
        int64_t m = 0;
        if (!(in >> m) || m < 1) {
            *error = "bad waypoint count of robot " + std::to_string(r + 1);
            return false;
        }
        Ring ring;
        for (int64_t i = 0; i < m; ++i) {
            int64_t a[6];
            for (int64_t& v : a) {
                if (!(in >> v)) {
                    *error = "robot file ends inside robot " + std::to_string(r + 1);
                    return false;
                }
            }
            ring.push_back({a[0], a[1], a[2], a[3]});
        }
        rings->push_back(ring);
    }
    return true;
}
