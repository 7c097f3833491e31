// Reads level plans: rooms, pillars and open walls as polylines of integer points.
#include "plan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tokens.h"
#include "toolfiles.h"

namespace {

// A plan is parsed line by line: a keyword line finishes the polyline before it and starts the
// next, point lines add to the current one, and the end of the text finishes the last. Finishing
// checks the polyline, stores it as written for the picture and turns each edge into a wall with
// its front on the right. The first failure writes the error and ends the parse, leaving in the
// plan what was stored before it. The check of the player's start runs later, on the finished
// plan.
enum class Facing { inward, outward, left, right };

// The keywords that start a polyline.
struct Keyword {
    const char* name;
    bool closed;
    Facing facing;   // for "wall" the facing word that follows decides
};
constexpr Keyword keywords[] = {
    {"room", true, Facing::inward},      // closed, the walls face the inside
    {"pillar", true, Facing::outward},   // closed, the walls face the outside
    {"wall", false, Facing::left},       // open, "left" or "right" of the way it is written
};

// The polyline being read, reused for each keyword. xs, ys and lines run in parallel, so a point
// is added to or dropped from all three together.
struct Statement {
    bool active = false;
    bool closed = false;
    Facing facing = Facing::inward;
    double scale = 1.0;
    double offset = 0.0;
    int32_t line = 0;
    std::vector<int64_t> xs, ys;
    std::vector<int32_t> lines;   // plan line of each point
};

struct Reader {
    const std::string& name;
    Plan* plan;
    std::string* error;
    // Counts over the whole plan; a new keyword does not reset it.
    int64_t points = 0;   // read so far

    bool fail(int32_t line, const std::string& what)
    {
        *error = name + ":" + std::to_string(line) + ": " + what;
        return false;
    }
};

// Twice the signed area: positive when the points run counter-clockwise.
__int128 doubleArea(const Statement& s)
{
    // 128 bits are needed: one product reaches 10^16, and a million of them pass the 64-bit range.
    // The square (0,0) (10,0) (10,10) (0,10) gives 0 + 100 + 100 + 0 = 200, so it runs
    // counter-clockwise.
    __int128 sum = 0;
    const size_t n = s.xs.size();
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        sum += static_cast<__int128>(s.xs[i]) * s.ys[j] - static_cast<__int128>(s.xs[j]) * s.ys[i];
    }
    return sum;
}

// Turns a finished polyline into walls, each running with its front on the right.
bool finishStatement(Reader& r, Statement& s)
{
    if (!s.active)
        return true;
    s.active = false;
    size_t n = s.xs.size();
    // The test for 2 points keeps a lone point from matching itself. One repeat is dropped; a
    // second one stays and is refused below as a zero-length wall.
    if (s.closed && n >= 2 && s.xs[0] == s.xs[n - 1] && s.ys[0] == s.ys[n - 1]) {
        --n;   // a repeated first point just closes the polyline
        s.xs.pop_back();
        s.ys.pop_back();
        s.lines.pop_back();
    }
    if (s.closed && n < 3)
        return r.fail(s.line, "a closed polyline needs at least 3 points");
    if (!s.closed && n < 2)
        return r.fail(s.line, "a wall needs at least 2 points");
    const size_t edges = s.closed ? n : n - 1;
    for (size_t i = 0; i < edges; ++i) {
        const size_t j = (i + 1) % n;
        // Equal end points would give a gcd of 0, by which wallNormal divides.
        if (s.xs[i] == s.xs[j] && s.ys[i] == s.ys[j])
            return r.fail(s.lines[j], "zero-length wall: the point repeats the one before");
    }
    bool reverse = false;   // walk the points backwards so that the front is on the right
    if (s.closed) {
        const __int128 area = doubleArea(s);
        if (area == 0)
            return r.fail(s.line, "closed polyline encloses no area, so it has no inside");
        const bool ccw = area > 0;   // the inside lies to the left of a counter-clockwise walk
        // A counter-clockwise room has its inside on the left and is reversed; a clockwise room is
        // kept. For a pillar it is the other way round: counter-clockwise already has the outside
        // on the right.
        reverse = (s.facing == Facing::inward) == ccw;
    } else {
        reverse = s.facing == Facing::left;
    }
    Polyline shape;
    shape.xs = s.xs;
    shape.ys = s.ys;
    shape.closed = s.closed;
    shape.line = s.line;
    shape.pillar = s.closed && s.facing == Facing::outward;
    r.plan->polylines.push_back(shape);

    // Edge e joins point e and point e+1 (mod n) as written; walk them in reading order.
    double u = s.offset;
    // With 4 closed points, the reversed walk takes edge 3 as point 0 to point 3, then edge 2 as
    // point 3 to point 2. Each wall thus starts where the last one ended, which lets the texture
    // run on without a jump.
    for (size_t k = 0; k < edges; ++k) {
        const size_t e = reverse ? edges - 1 - k : k;
        size_t a = e, b = (e + 1) % n;
        if (reverse)
            std::swap(a, b);
        Wall w;
        w.x1 = s.xs[a];
        w.y1 = s.ys[a];
        w.x2 = s.xs[b];
        w.y2 = s.ys[b];
        wallNormal(w.x1, w.y1, w.x2, w.y2, &w.nx, &w.ny);
        // Differences reach 2 * 10^8, so the sum of squares is at most 8 * 10^16 and fits 64 bits.
        const double length =
            std::sqrt(static_cast<double>((w.x2 - w.x1) * (w.x2 - w.x1) + (w.y2 - w.y1) * (w.y2 - w.y1)));
        w.u1 = u;
        // At scale 1 a wall of 35 units takes 500 columns, at scale 2 it takes 1000.
        u = u + length * texelsPerUnit * s.scale;
        w.u2 = u;
        // The line of the edge's first point as written, also when the edge is walked backwards.
        w.line = s.lines[e];
        if (!(w.u2 <= maxTextureCoordinate))   // also what overflowed to infinity
            return r.fail(s.line, "the texture runs past " + std::to_string(maxTextureCoordinate) +
                                      " texels along this polyline (lower its scale= or offset=)");
        r.plan->walls.push_back(w);
    }
    return true;
}

bool startStatement(Reader& r, Statement& s, std::string_view first, WordReader words, int32_t line)
{
    const Keyword* keyword = nullptr;
    for (const Keyword& k : keywords)
        if (first == k.name)
            keyword = &k;
    if (!keyword)
        return r.fail(line, "unknown keyword " + quotedWord(first) + " (room, pillar or wall)");
    // Clears the points, scale and offset of the polyline before, so that one must have been
    // finished by now.
    s = Statement{};
    s.active = true;
    s.closed = keyword->closed;
    s.facing = keyword->facing;
    s.line = line;
    std::string_view option;
    if (!s.closed) {
        if (!words.next(&option) || (option != "left" && option != "right"))
            return r.fail(line, "wall needs its facing: \"wall left\" or \"wall right\"");
        s.facing = option == "left" ? Facing::left : Facing::right;
    }
    // Every further word must be an option, so points cannot follow on the keyword line. When an
    // option is repeated, the last value counts.
    while (words.next(&option)) {
        const size_t eq = option.find('=');
        const std::string_view key = option.substr(0, eq);
        double value = 0;
        // The test for a missing '=' comes first: npos + 1 wraps to 0, and the whole word would be
        // parsed as the value.
        if (eq == std::string_view::npos || !parseReal(option.substr(eq + 1), &value))
            return r.fail(line, "bad option " + quotedWord(option) + " (scale=S or offset=O)");
        if (key == "scale") {
            if (value <= 0)
                return r.fail(line, "scale must be positive");
            s.scale = value;
        } else if (key == "offset") {
            if (value < 0)
                return r.fail(line, "offset must not be negative");
            s.offset = value;
        } else {
            return r.fail(line, "unknown option " + quotedWord(key) + " (scale or offset)");
        }
    }
    return true;
}

bool addPoints(Reader& r, Statement& s, WordReader words, int32_t line)
{
    if (!s.active)
        return r.fail(line, "points before any room, pillar or wall");
    std::string_view xWord, yWord;
    while (words.next(&xWord)) {
        // A pair cannot be split over two lines, though a polyline's points may fill many lines.
        if (!words.next(&yWord))
            return r.fail(line, "points come in pairs: x y");
        int64_t x = 0, y = 0;
        if (!parseInteger(xWord, &x) || !parseInteger(yWord, &y))
            return r.fail(line,
                          "coordinates must be integers: " + quotedWord(xWord) + " " + quotedWord(yWord));
        // The limit itself is allowed. Comparing with both bounds needs no absolute value, which
        // the smallest 64-bit integer does not have.
        if (x > maxPlanCoordinate || x < -maxPlanCoordinate || y > maxPlanCoordinate ||
            y < -maxPlanCoordinate)
            return r.fail(line, "coordinate beyond +-100000000");
        if (++r.points > maxPlanPoints)
            return r.fail(line, "more than " + std::to_string(maxPlanPoints) +
                                    " points in the plan, more than the compiler takes");
        s.xs.push_back(x);
        s.ys.push_back(y);
        s.lines.push_back(line);
    }
    return true;
}

// Even-odd test of a closed polyline; points on its edges count as inside,
// which is harmless since the clearance test refuses them anyway.
bool encloses(const Polyline& shape, double px, double py)
{
    bool inside = false;
    const size_t n = shape.xs.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const double xi = static_cast<double>(shape.xs[i]), yi = static_cast<double>(shape.ys[i]);
        const double xj = static_cast<double>(shape.xs[j]), yj = static_cast<double>(shape.ys[j]);
        // Counts the edges crossed by a ray from the point towards +x. The first half skips
        // horizontal edges, so yi - yj is not 0, and counts a corner shared by two edges
        // consistently. For a square from 0 to 100 and the point (50, 50), just the side at x =
        // 100 is crossed: once, so inside.
        if ((yi > py) != (yj > py) && px < xj + (py - yj) * (xi - xj) / (yi - yj))
            inside = !inside;
    }
    return inside;
}

double distanceToWall(const Wall& w, double px, double py)
{
    const double ex = static_cast<double>(w.x2 - w.x1), ey = static_cast<double>(w.y2 - w.y1);
    const double qx = px - static_cast<double>(w.x1), qy = py - static_cast<double>(w.y1);
    // The nearest point of the wall, as a fraction of its length; the clamp picks an end when the
    // foot of the perpendicular lies beyond it. For the wall (0,0) to (100,0) and the point (50,
    // 50), t is 5000 / 10000 = 0.5 and the distance 50.
    const double t = std::clamp((qx * ex + qy * ey) / (ex * ex + ey * ey), 0.0, 1.0);
    return std::hypot(qx - t * ex, qy - t * ey);
}

}   // namespace

bool checkStart(const Plan& plan, const std::string& name, std::string* error)
{
    // No plan is needed here, since the reader serves just to format errors.
    Reader r{name, nullptr, error};
    const double x = startX, y = startY;
    bool inRoom = false;
    for (const Polyline& shape : plan.polylines) {
        if (!shape.closed)
            continue;
        // One pillar around the start refuses the plan whatever rooms hold it, while a single room
        // around it is enough.
        if (shape.pillar && encloses(shape, x, y))
            return r.fail(shape.line, "the start (50, 50) lies inside this pillar");
        inRoom = inRoom || (!shape.pillar && encloses(shape, x, y));
    }
    if (!inRoom) {
        const int32_t line = plan.polylines.empty() ? 1 : plan.polylines.front().line;
        return r.fail(line, "the start (50, 50) lies outside every room");
    }
    for (const Wall& w : plan.walls) {
        const double d = distanceToWall(w, x, y);
        // Exactly startClearance passes. The wall reported is the first one too close in plan
        // order, which need not be the nearest.
        if (d < startClearance) {
            return r.fail(w.line, "the start (50, 50) is " + fixedDecimals(d, 1) +
                                      " units from this wall; it needs 12");
        }
    }
    return true;
}

int64_t gcd64(int64_t a, int64_t b)
{
    if (a < 0)
        a = -a;
    if (b < 0)
        b = -b;
    // Euclid's algorithm: 40 and 30 become 30 and 10, then 10 and 0, giving 10. With one argument
    // 0 the result is the other's magnitude; with both 0 it is 0.
    while (b != 0) {
        const int64_t t = a % b;
        a = b;
        b = t;
    }
    return a;
}

void wallNormal(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t* nx, int64_t* ny)
{
    const int64_t ex = x2 - x1, ey = y2 - y1;
    // The end points must differ, or g is 0. The wall (0,0) to (100,0) has g = 100 and the normal
    // (0, -1), which points to its right.
    const int64_t g = gcd64(ex, ey);
    *nx = ey / g;
    *ny = -ex / g;
}

bool parsePlan(const std::string& text, const std::string& name, Plan* plan, std::string* error)
{
    Reader r{name, plan, error};
    Statement s;
    SourceReader source{LineReader{text}};
    SourceLine line;
    while (source.next(&line)) {
        if (line.keyword) {
            // Finishing comes first because starting overwrites the statement.
            if (!finishStatement(r, s) || !startStatement(r, s, line.first, line.words, line.number))
                return false;
        } else if (!addPoints(r, s, line.words, line.number)) {
            return false;
        }
    }
    // No keyword follows the last polyline, so it is finished here.
    if (!finishStatement(r, s))
        return false;
    // A finished polyline yields at least one wall, so this means the text held no keyword at all.
    if (plan->walls.empty())
        return r.fail(source.lines.number > 0 ? source.lines.number : 1, "the plan has no walls");
    return true;
}

bool readTextFile(const std::string& path, std::string* text)
{
    // The reason for a failure is dropped; the caller learns just that the read failed.
    std::string fault;
    return readInput(path, maxPlanBytes, text, &fault) == InputFault::none;
}
