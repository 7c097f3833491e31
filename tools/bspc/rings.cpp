// Turns ring sources into gegner.dat, cutting long sides into legs the robots walk at a steady pace.
#include "rings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "plan.h"
#include "tokens.h"
#include "world/robots.h"

namespace {

// Ring text becomes corners, corners become waypoints, and waypoints become the numbers of the
// robot file. A ring is complete when the next robot line or the end of the text arrives; its
// waypoints are then counted against the game's limit before they are made. Reading a robot file
// back applies the same limits on robots and waypoints and takes the legs as they stand. Both
// readers append to the caller's rings and stop at the first error, keeping the rings already
// added.
struct Corner {
    int64_t x, y;
};

// Waypoints on a side of this length: legs of at most step units, at least one.
double legsOf(const Corner& a, const Corner& b, double step)
{
    const double length = std::hypot(static_cast<double>(b.x - a.x), static_cast<double>(b.y - a.y));
    // A side of 200 with step 80 gives 2.5, so 3 legs. A side of length 0, as in a ring of one
    // corner, still gets 1. The count stays a double so that it can be summed and checked before
    // it is turned into an integer.
    return std::max(1.0, std::ceil(length / step));
}

// Cuts the closed ring of corners into waypoints no more than step apart.
Ring ringOf(const std::vector<Corner>& corners, double step)
{
    std::vector<Corner> points;
    const size_t n = corners.size();
    for (size_t i = 0; i < n; ++i) {
        const Corner a = corners[i], b = corners[(i + 1) % n];
        const int64_t legs = static_cast<int64_t>(legsOf(a, b, step));
        // k stops before legs, so corner b is left to the next side, which starts with it. The
        // side (0,0) to (200,0) at step 80 gives x = 0, 67 and 133.
        for (int64_t k = 0; k < legs; ++k) {
            const double t = static_cast<double>(k) / static_cast<double>(legs);
            points.push_back({a.x + static_cast<int64_t>(std::lround((b.x - a.x) * t)),
                              a.y + static_cast<int64_t>(std::lround((b.y - a.y) * t))});
        }
    }
    Ring ring;
    for (size_t i = 0; i < points.size(); ++i) {
        const Corner w = points[i], next = points[(i + 1) % points.size()];
        // The file stores the sum of both points, as the game takes off twice the start: from 67
        // to 133 it holds 200, and 200 - 134 = 66 is the way to go. A lone waypoint is its own
        // successor and moves by 0.
        ring.push_back({w.x, w.y, next.x + w.x, next.y + w.y});   // heads exactly for the next waypoint
    }
    return ring;
}

// The ring being read: its robot line, its step and its corners.
struct RingReader {
    const std::string& name;
    std::vector<Ring>* rings;
    std::string* error;
    // Stays false until the first robot line; points before that are refused.
    bool active = false;
    int32_t robotLine = 0;
    double step = 80;
    std::vector<Corner> corners;

    bool fail(int32_t at, const std::string& what)
    {
        *error = name + ":" + std::to_string(at) + ": " + what;
        return false;
    }

    // The game's limits are checked before the waypoints are made.
    bool finish()
    {
        if (!active)
            return true;
        if (corners.empty())
            return fail(robotLine, "a robot needs at least one point");
        // Summed in doubles, where even the most corners with the longest sides and step 1 fit
        // without overflow. A ring that passes has leg counts small enough for the casts in
        // ringOf.
        double waypoints = 0;
        for (size_t i = 0; i < corners.size(); ++i)
            waypoints += legsOf(corners[i], corners[(i + 1) % corners.size()], step);
        if (waypoints > maxWaypointsPerRing)
            return fail(robotLine, "this ring would have " + std::to_string(static_cast<int64_t>(waypoints)) +
                                       " waypoints, more than the " + std::to_string(maxWaypointsPerRing) +
                                       " the game reads (a larger step= makes fewer)");
        rings->push_back(ringOf(corners, step));
        // Without this the next robot would begin with this ring's corners.
        corners.clear();
        return true;
    }

    bool startRobot(WordReader words, int32_t line)
    {
        // Must come before robotLine and step are overwritten, since the ring being finished still
        // uses them. It also puts that ring into rings, so the count below is complete.
        if (!finish())
            return false;
        if (rings->size() >= static_cast<size_t>(maxRobots))
            return fail(line, "more than " + std::to_string(maxRobots) + " robots, more than the game reads");
        active = true;
        robotLine = line;
        // Each robot starts from the default; a step does not carry over from the one before.
        step = 80;
        std::string_view option;
        while (words.next(&option)) {
            if (option.substr(0, 5) != "step=")
                return fail(line, "unknown option " + quotedWord(option) + " (step=S)");
            // A step of 0 would divide by zero in legsOf, and the lower bound also limits how many
            // legs a side can have.
            if (!parseReal(option.substr(5), &step) || !(step >= 1))
                return fail(line, "step must be a number of at least 1");
        }
        return true;
    }

    bool addCorners(WordReader words, int32_t line)
    {
        if (!active)
            return fail(line, "points before any robot");
        std::string_view xWord, yWord;
        while (words.next(&xWord)) {
            Corner c{};
            if (!words.next(&yWord))
                return fail(line, "points come in pairs: x y");
            if (!parseInteger(xWord, &c.x) || !parseInteger(yWord, &c.y))
                return fail(line, "coordinates must be integers");
            // The bound also keeps the sum of two waypoints within 2 * 10^8, which fits the 32-bit
            // numbers that readRobotFile accepts.
            if (std::llabs(c.x) > maxPlanCoordinate || std::llabs(c.y) > maxPlanCoordinate)
                return fail(line, "coordinate beyond +-100000000");
            // Each corner makes at least one waypoint, so a ring with more corners could not pass
            // finish. Refusing it here keeps the list from growing with the input.
            if (corners.size() >= static_cast<size_t>(maxWaypointsPerRing))
                return fail(line, "more corners than the " + std::to_string(maxWaypointsPerRing) +
                                      " waypoints the game reads in a ring");
            corners.push_back(c);
        }
        return true;
    }
};

// The next word of a robot file as a number the game reads (32 bits).
bool nextNumber(WordReader& words, int64_t* value)
{
    std::string_view word;
    // Running out of words, a word that is no integer and a value beyond 32 bits all give false.
    // The reader is taken by reference so that the caller's position moves on.
    return words.next(&word) && parseInteger(word, value) && *value >= INT32_MIN && *value <= INT32_MAX;
}

}   // namespace

bool parseRingSource(const std::string& text, const std::string& name, std::vector<Ring>* rings,
                     std::string* error)
{
    RingReader r{name, rings, error, false, 0, 80, {}};
    SourceReader source{LineReader{text}};
    SourceLine line;
    while (source.next(&line)) {
        if (line.keyword && line.first != "robot")
            return r.fail(line.number, "unknown keyword " + quotedWord(line.first) + " (robot)");
        if (!(line.keyword ? r.startRobot(line.words, line.number) : r.addCorners(line.words, line.number)))
            return false;
    }
    // The last ring has no robot line after it to finish it.
    if (!r.finish())
        return false;
    if (rings->empty())
        return r.fail(source.lines.number > 0 ? source.lines.number : 1, "no robots");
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
    // The whole file is one run of words: the game reads it with scanf.
    WordReader words{text};
    int64_t count = 0;
    if (!nextNumber(words, &count) || count < 0 || count > maxRobots) {
        *error = "bad robot count (0 to " + std::to_string(maxRobots) + ")";
        return false;
    }
    // As in the game: a count of 0 means no robot and nothing more to read.
    for (int64_t r = 0; r < count; ++r) {
        int64_t m = 0;
        if (!nextNumber(words, &m) || m < 1 || m > maxWaypointsPerRing) {
            *error = "bad waypoint count of robot " + std::to_string(r + 1) + " (1 to " +
                     std::to_string(maxWaypointsPerRing) + ")";
            return false;
        }
        Ring ring;
        for (int64_t i = 0; i < m; ++i) {
            int64_t a[6];
            // All six numbers must be present and in range, but the last two are not kept.
            for (int64_t& v : a) {
                if (!nextNumber(words, &v)) {
                    *error = "robot file ends inside robot " + std::to_string(r + 1) +
                             ", or holds what is not a 32-bit number";
                    return false;
                }
            }
            ring.push_back({a[0], a[1], a[2], a[3]});
        }
        // Added once all its waypoints are read, so a robot that breaks off leaves no partial
        // ring.
        rings->push_back(ring);
    }
    // Words after the last robot are not looked at.
    return true;
}
