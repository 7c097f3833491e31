// Draws a plan as SVG: walls with ticks on their front, split points, start and view, robot rings and legs.
#include "picture.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

// In plan units, on every side of the drawing; Frame shifts all points by it.
constexpr double margin = 40.0;
// Taken in turn by ring index, so the eleventh ring has the first one's colour again.
constexpr const char* ringColours[] = {"#d62728", "#1f77b4", "#2ca02c", "#9467bd", "#ff7f0e",
                                       "#8c564b", "#e377c2", "#17becf", "#bcbd22", "#7f7f7f"};

// Maps plan points into the picture. SVG's y grows downward and the plan's upward, so y is
// measured from maxY. With minX -100 and maxY 200, the point (-100, 200) lands on (40, 40) and (0,
// 0) on (140, 240).
struct Frame {
    double minX, maxY;
    double x(double px) const { return px - minX + margin; }
    double y(double py) const { return maxY - py + margin; }
};

// The attribute lets the compiler check the arguments against the format, which a plain variadic
// function would not get.
std::string fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char* format, ...)
{
    // The text is formatted twice, first to measure and then to write. The first pass uses up
    // args, so the second needs its own copy.
    va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    // vsnprintf returns a negative number on failure; the max turns that into an empty text
    // instead of a huge size.
    std::string text(static_cast<size_t>(std::max(0, std::vsnprintf(nullptr, 0, format, args))), '\0');
    // The extra byte is for the terminating null, which falls on the string's own.
    std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    va_end(args);
    return text;
}

std::string line(const Frame& f, double x1, double y1, double x2, double y2, const char* style)
{
    return fmt("<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" %s/>\n", f.x(x1), f.y(y1), f.x(x2),
               f.y(y2), style);
}

// A wall and short ticks every `spacing` units (at least one, in the middle) on its front side.
std::string drawWall(const Frame& f, const Wall& w, double spacing)
{
    std::string out = line(f, w.x1, w.y1, w.x2, w.y2, "class=\"wall\"");
    const double ex = w.x2 - w.x1, ey = w.y2 - w.y1;
    const double length = std::hypot(ex, ey);
    // The normal may have any length but zero, which would divide by zero here; it is scaled to
    // ticks of 5 plan units.
    const double nl = std::hypot(static_cast<double>(w.nx), static_cast<double>(w.ny));
    const double tx = w.nx / nl * 5.0, ty = w.ny / nl * 5.0;
    // Rounded down, so ticks stand at least `spacing` apart when there are several: a wall of 95
    // at spacing 20 gets 4, at 1/8, 3/8, 5/8 and 7/8 of its length.
    const int ticks = std::max(1, static_cast<int>(length / spacing));
    for (int i = 0; i < ticks; ++i) {
        const double t = (i + 0.5) / ticks;
        const double px = w.x1 + ex * t, py = w.y1 + ey * t;
        out += line(f, px, py, px + tx, py + ty, "class=\"tick\"");
    }
    return out;
}

// The ring must have at least one point, since the robot is placed from ring[0]. Colour is set on
// the group and inherited, except where the style sheet overrides it by class.
std::string drawRing(const Frame& f, const Ring& ring, const char* colour, int number)
{
    std::string out = fmt("<g stroke=\"%s\" fill=\"%s\">\n", colour, colour);
    std::string points;
    for (const RingPoint& p : ring)
        points += fmt("%.2f,%.2f ", f.x(p.x), f.y(p.y));
    out += "<polygon class=\"ring\" points=\"" + points + "\"/>\n";
    for (size_t i = 0; i < ring.size(); ++i) {
        const RingPoint& p = ring[i];
        const RingPoint& next = ring[(i + 1) % ring.size()];
        // A leg is walked in steps of 1/50, and legX holds the sum of both ends when it leads to
        // the next waypoint. From x 100 with legX 300 the step is 2 and the end is 198, one step
        // short of 200.
        const double mx = (p.legX - 2 * p.x) * 0.02, my = (p.legY - 2 * p.y) * 0.02;
        const double endX = p.x + 49 * mx, endY = p.y + 49 * my;   // where the leg's last moving frame stands
        out += fmt("<circle class=\"waypoint\" cx=\"%.2f\" cy=\"%.2f\" r=\"1.5\"/>\n", f.x(p.x), f.y(p.y));
        // A proper leg ends one step short of the next waypoint, so that much is allowed, plus
        // half a unit for rounding.
        if (std::hypot(endX - next.x, endY - next.y) > 0.5 + std::hypot(mx, my)) {
            // The leg does not head for the next waypoint: show where it goes and the jump.
            out += line(f, p.x, p.y, endX, endY, "class=\"badleg\"");
            out += line(f, endX, endY, next.x, next.y, "class=\"jump\"");
        }
    }
    // The robot is drawn one step along its first leg, not on the waypoint itself.
    const RingPoint& first = ring[0];
    const double bx = first.x + (first.legX - 2 * first.x) * 0.02,
                 by = first.y + (first.legY - 2 * first.y) * 0.02;
    out += fmt("<circle class=\"robot\" cx=\"%.2f\" cy=\"%.2f\" r=\"4\"/>\n", f.x(bx), f.y(by));
    out += fmt("<text x=\"%.2f\" y=\"%.2f\" stroke=\"none\">%d</text>\n", f.x(bx) + 6, f.y(by) - 6, number);
    return out + "</g>\n";
}

// Bytes of a valid UTF-8 sequence that XML takes starting at text[i], or 0.
size_t utf8Length(const std::string& text, size_t i)
{
    // Past the end this gives 0, which is no continuation byte, so a sequence cut off by the end
    // of the text is refused.
    const auto byte = [&](size_t k) { return k < text.size() ? static_cast<uint8_t>(text[k]) : 0; };
    const uint8_t lead = byte(i);
    // Leads from 0x80 to 0xc1 get 0: they are continuation bytes or could only start an overlong
    // form.
    const size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 0;
    if (length == 0 || lead > 0xf4)
        return 0;
    // Keeps the lead's payload bits: 5, 4 or 3 for lengths 2, 3 and 4. The bytes c3 a9 give 3,
    // then 3 << 6 | 0x29, which is 0xe9.
    uint32_t code = lead & (0x7f >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80)
            return 0;
        code = code << 6 | (byte(i + k) & 0x3f);
    }
    // The smallest code that needs each length; anything lower is an overlong form, such as e0 80
    // 80 for 0.
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool surrogate = code >= 0xd800 && code <= 0xdfff;
    if (code < least[length] || code > 0x10ffff || surrogate || code == 0xfffe || code == 0xffff)
        return 0;
    return length;
}

// Text as XML character data and attribute values take it: markup
// characters escaped, and what XML forbids (control characters, broken
// UTF-8) shown as '?'.
std::string escaped(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Unsigned, because where char is signed the bytes from 0x80 up would be negative and fail
        // the comparisons below.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else if (c == '\'')
            out += "&apos;";
        else if (c >= 0x80 && utf8Length(text, i) > 0) {
            const size_t length = utf8Length(text, i);
            out += text.substr(i, length);
            // One less than the length, as the loop's own ++i takes the last byte. A broken
            // sequence is not skipped whole: each bad byte gives its own '?'.
            i += length - 1;
        } else if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            out += '?';
        else if (c >= 0x7f)
            out += '?';
        else
            out += static_cast<char>(c);
    }
    return out;
}

}   // namespace

// Replaces whatever *svg held. On false it is left empty, so a caller never gets a truncated
// picture.
bool drawPlanSvg(const Plan& plan, const Tree& tree, const std::vector<Ring>& rings, const std::string& title,
                 std::string* svg)
{
    // Starting from the player's start keeps it in view and gives a plan without walls proper
    // bounds.
    double minX = startX, maxX = startX, minY = startY, maxY = startY;
    auto extend = [&](double x, double y) {
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y),
        maxY = std::max(maxY, y);
    };
    for (const Wall& w : plan.walls) {
        extend(w.x1, w.y1);
        extend(w.x2, w.y2);
    }
    for (const Ring& r : rings)
        for (const RingPoint& p : r)
            extend(p.x, p.y);
    const Frame f{minX, maxY};
    // The extra 30 units at the bottom make room for the caption.
    const double width = maxX - minX + 2 * margin, height = maxY - minY + 2 * margin + 30;
    const double pixels = std::min(1600.0, std::max(400.0, width));   // picture width on screen
    const double unit = width / pixels;                               // plan units per pixel
    const double tickSpacing = std::max(20.0, 5 * unit);              // ticks at least 5 pixels apart

    std::string& out = *svg;
    out = fmt("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
              "viewBox=\"0 0 %.2f %.2f\">\n",
              pixels, pixels * height / width, width, height);
    out += fmt("<style>.wall{stroke:#222;stroke-width:%.2f;stroke-linecap:round}"
               ".tick{stroke:#c33;stroke-width:%.2f}.split{fill:#06c}"
               ".ring{fill:none;stroke-width:%.2f;stroke-opacity:0.8}.waypoint{stroke:none}"
               ".robot{fill-opacity:0.5}.badleg{stroke-dasharray:4 2}.jump{stroke:#f00;stroke-width:%.2f}"
               ".start{fill:none;stroke:#090;stroke-width:%.2f;stroke-dasharray:3 2}"
               "text{font-family:sans-serif;font-size:%.1fpx}</style>\n",
               2.0 * unit, 1.2 * unit, 1.5 * unit, 2.0 * unit, 1.5 * unit, 12.0 * unit);
    out += fmt("<rect width=\"100%%\" height=\"100%%\" fill=\"#f8f6f0\"/>\n");
    // Elements are added while the picture is within its bound, and it is
    // refused once it passes it.
    for (size_t i = 0; i < plan.walls.size() && out.size() <= maxPictureBytes; ++i)
        out += drawWall(f, plan.walls[i], tickSpacing);
    for (size_t i = 0; i < tree.splitPoints.size() && out.size() <= maxPictureBytes; ++i) {
        const auto& [x, y] = tree.splitPoints[i];
        out +=
            fmt("<circle class=\"split\" cx=\"%.2f\" cy=\"%.2f\" r=\"%.2f\"/>\n", f.x(x), f.y(y), 2.5 * unit);
    }
    // The bound is tested between elements, so the last one added may overshoot it; the final size
    // test catches that.
    for (size_t i = 0; i < rings.size() && out.size() <= maxPictureBytes; ++i)
        out += drawRing(f, rings[i], ringColours[i % std::size(ringColours)], static_cast<int>(i + 1));
    // The start: the collision circle and the view along +y.
    out += fmt("<circle class=\"start\" cx=\"%.2f\" cy=\"%.2f\" r=\"%.2f\"/>\n", f.x(startX), f.y(startY),
               collisionDistance);
    // Frame turns y over, so the arrow along +y points up in the picture.
    out += line(f, startX, startY, startX, startY + 30, "stroke=\"#090\" stroke-width=\"2\"");
    out += line(f, startX, startY + 30, startX - 5, startY + 22, "stroke=\"#090\" stroke-width=\"2\"");
    out += line(f, startX, startY + 30, startX + 5, startY + 22, "stroke=\"#090\" stroke-width=\"2\"");
    // The title comes from the plan's name and may hold markup characters, so it is escaped.
    out += fmt(
        "<text x=\"%.2f\" y=\"%.2f\">%s: %zu walls, %zu nodes, %lld splits, depth %d, %zu robots</text>\n",
        margin, height - 12, escaped(title).c_str(), plan.walls.size(), tree.nodes.size(),
        static_cast<long long>(tree.splits), tree.depth, rings.size());
    out += "</svg>\n";
    if (out.size() <= maxPictureBytes)
        return true;
    out.clear();
    // clear alone may keep the large buffer allocated; this asks for it to be given back.
    out.shrink_to_fit();
    return false;
}
