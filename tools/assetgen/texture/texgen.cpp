// skeleton-texgen: paints the brick wall texture wall.bmp (800x500, 8-bit palettized).
//
// Usage: skeleton-texgen OUT.bmp
//
// The image is a running bond of 12 brick courses over the wall's height, 8
// bricks per course, with per-brick colour and tone, mottling, fine grain,
// lit and shaded brick edges and recessed mortar. Everything is integer
// arithmetic on a fixed seed, so the file is the same on every machine.
// Both directions tile: the renderer wraps u modulo 800 and v modulo 500.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "help_version.h"
#include "records/palette.h"
#include "toolfiles.h"

namespace {

constexpr int32_t width = 800;
constexpr int32_t height = 500;

// Palette layout: the texture's runs of the palette table. The game
// overwrites its own runs (the robots' grey ramp, the HUD colours) at every
// reset, so the texture stays out of them. Each run is a ramp of tones,
// dark to light: four brick colours (at 0, 24, 48, 72), mortar, and dark
// burnt brick.
constexpr int32_t brickColours = 4;
constexpr int32_t brickLevels = brickRamps.count / brickColours;
constexpr int32_t mortarFirst = mortarRamp.first;
constexpr int32_t mortarLevels = mortarRamp.count;
constexpr int32_t clinkerFirst = clinkerRamp.first;
constexpr int32_t clinkerLevels = clinkerRamp.count;
static_assert(brickLevels * brickColours == brickRamps.count);

struct Rgb {
    int32_t r, g, b;
};

// The lightest tone of each brick ramp; darker tones scale it down.
constexpr std::array<Rgb, brickColours> brickBase = {{
    {196, 92, 62},    // common red brick
    {158, 62, 46},    // deep red
    {206, 124, 76},   // orange, underfired
    {150, 96, 70},    // brown
}};
constexpr Rgb mortarBase = {196, 186, 168};
constexpr Rgb clinkerBase = {104, 66, 62};

// Geometry, in texels. 12 courses over 500 rows (41 or 42 rows each); the
// mortar joint is the bottom rows of each course and the left columns of
// each brick.
constexpr int32_t courses = 12;
constexpr int32_t bricksPerCourse = 8;
constexpr int32_t brickLength = width / bricksPerCourse;   // 100
constexpr int32_t bedJoint = 6;                            // rows of mortar under each course
constexpr int32_t headJoint = 6;                           // columns of mortar between bricks
constexpr int32_t jointJitter = 5;                         // head joints wander by up to this much
constexpr uint32_t seed = 0x5e1e7042u;

struct Image {
    std::array<uint8_t, 256 * 4> palette{};                               // blue, green, red, reserved
    std::vector<uint8_t> pixels = std::vector<uint8_t>(width * height);   // top row first
};

// Integer hash of a few coordinates: our own generator, so the texture does
// not depend on a library's random numbers.
uint32_t mix(uint32_t h)
{
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

uint32_t hash3(int32_t a, int32_t b, int32_t salt)
{
    uint32_t h = seed;
    h = mix(h ^ static_cast<uint32_t>(a));
    h = mix(h ^ static_cast<uint32_t>(b) * 0x9e3779b9u);
    h = mix(h ^ static_cast<uint32_t>(salt) * 0x85ebca6bu);
    return h;
}

// A value in lo..hi from the hash.
int32_t hashRange(int32_t a, int32_t b, int32_t salt, int32_t lo, int32_t hi)
{
    return lo + static_cast<int32_t>(hash3(a, b, salt) % static_cast<uint32_t>(hi - lo + 1));
}

int32_t wrap(int32_t value, int32_t period)
{
    const int32_t m = value % period;
    return m < 0 ? m + period : m;
}

int32_t clamp(int32_t value, int32_t lo, int32_t hi)
{
    return value < lo ? lo : (value > hi ? hi : value);
}

// Smooth value noise in -256..256 on a lattice of cell texels; cell divides
// both 800 and 500, so the noise tiles with the image.
int32_t valueNoise(int32_t x, int32_t y, int32_t cell, int32_t salt)
{
    const int32_t cellsX = width / cell, cellsY = height / cell;
    const int32_t cx = x / cell, cy = y / cell;
    const int32_t fx = x % cell, fy = y % cell;
    auto corner = [&](int32_t i, int32_t j) {
        return static_cast<int32_t>(hash3(wrap(i, cellsX), wrap(j, cellsY), salt) % 513u) - 256;
    };
    // Smoothstep weights in 0..1024.
    auto ease = [cell](int32_t f) {
        const int64_t t = (int64_t{f} * 1024) / cell;
        return static_cast<int32_t>((t * t * (3 * 1024 - 2 * t)) / (1024 * 1024));
    };
    const int32_t wx = ease(fx), wy = ease(fy);
    const int32_t top = corner(cx, cy) * (1024 - wx) + corner(cx + 1, cy) * wx;
    const int32_t bottom = corner(cx, cy + 1) * (1024 - wx) + corner(cx + 1, cy + 1) * wx;
    return static_cast<int32_t>((int64_t{top} * (1024 - wy) + int64_t{bottom} * wy) / (1024 * 1024));
}

int32_t courseTop(int32_t course)
{
    return course * height / courses;
}

// Column where brick `index` of a course begins (its head joint), before wrapping.
int32_t brickStart(int32_t course, int32_t index)
{
    const int32_t bond = (course % 2) * (brickLength / 2);
    return index * brickLength + bond +
           hashRange(course, wrap(index, bricksPerCourse), 1, -jointJitter, jointJitter);
}

// Where a texel lies in the bond.
struct BrickSpot {
    int32_t course, brick;   // which brick (brick index within the course)
    int32_t row, column;     // position inside the course / brick, from its top-left
    int32_t rows, columns;   // size of the course / brick including its joints
};

BrickSpot locate(int32_t x, int32_t y)
{
    BrickSpot s{};
    s.course = y * courses / height;
    while (courseTop(s.course + 1) <= y)
        ++s.course;
    while (courseTop(s.course) > y)
        --s.course;
    s.row = y - courseTop(s.course);
    s.rows = courseTop(s.course + 1) - courseTop(s.course);
    // Find the brick whose span [start, next start) holds x, modulo the width.
    for (int32_t i = 0; i < bricksPerCourse; ++i) {
        const int32_t start = brickStart(s.course, i);
        const int32_t next = brickStart(s.course, i + 1);
        const int32_t offset = wrap(x - start, width);
        if (offset < next - start) {
            s.brick = i;
            s.column = offset;
            s.columns = next - start;
            return s;
        }
    }
    return s;   // not reached: the spans cover every column
}

// The look of one brick, drawn from its hash.
struct BrickLook {
    int32_t firstIndex;   // first palette entry of its ramp
    int32_t levels;       // tones in that ramp
    int32_t tone;         // base tone, in ramp levels
};

BrickLook brickLook(int32_t course, int32_t brick)
{
    const int32_t pick = hashRange(course, brick, 2, 0, 99);
    BrickLook look{};
    if (pick < 7) {   // now and then a dark burnt one
        look = {clinkerFirst, clinkerLevels, hashRange(course, brick, 3, 14, 20)};
    } else {
        const int32_t colour = pick < 52 ? 0 : pick < 72 ? 1 : pick < 86 ? 2 : 3;
        look = {brickRamps.first + colour * brickLevels, brickLevels, hashRange(course, brick, 3, 11, 16)};
    }
    return look;
}

uint8_t mortarTexel(int32_t x, int32_t y, const BrickSpot& s)
{
    int32_t tone = 20 + valueNoise(x, y, 25, 10) * 4 / 256 + hashRange(x, y, 11, -3, 3);
    if (s.row == s.rows - bedJoint || s.column == 0)
        tone -= 6;   // shadow under the brick edge
    else if (s.row == s.rows - bedJoint + 1 || s.column == 1)
        tone -= 3;
    return static_cast<uint8_t>(mortarFirst + clamp(tone, 0, mortarLevels - 1));
}

uint8_t brickTexel(int32_t x, int32_t y, const BrickSpot& s)
{
    const BrickLook look = brickLook(s.course, s.brick);
    const int32_t faceRow = s.row;   // 0 .. rows - bedJoint - 1
    const int32_t faceRows = s.rows - bedJoint;
    const int32_t faceColumn = s.column - headJoint;   // 0 .. columns - headJoint - 1
    const int32_t faceColumns = s.columns - headJoint;
    int32_t tone = look.tone * look.levels / brickLevels;
    tone += valueNoise(x, y, 20, 20) * 3 / 256;   // mottling
    tone += valueNoise(x, y, 5, 21) * 2 / 256;    // grain
    tone += hashRange(x, y, 22, -1, 1);           // speckle
    // Light from above left: bright top and left rims, shaded bottom and right.
    if (faceRow < 2 || faceColumn < 2)
        tone += 3;
    if (faceRow >= faceRows - 2 || faceColumn >= faceColumns - 2)
        tone -= 4;
    // A few pits per brick.
    const int32_t pitX = hashRange(s.course, s.brick, 30, 8, faceColumns - 9);
    const int32_t pitY = hashRange(s.course, s.brick, 31, 6, faceRows - 7);
    const int32_t dx = faceColumn - pitX, dy = faceRow - pitY;
    if (hashRange(s.course, s.brick, 32, 0, 2) == 0 && dx * dx + dy * dy <= 4)
        tone -= 6;
    // Chipped corners: the mortar shows through.
    const bool nearCorner =
        (faceColumn < 4 || faceColumn >= faceColumns - 4) && (faceRow < 4 || faceRow >= faceRows - 4);
    if (nearCorner && hashRange(x, y, 33, 0, 2) == 0 && hashRange(s.course, s.brick, 34, 0, 1) == 0)
        return mortarTexel(x, y, s);
    return static_cast<uint8_t>(look.firstIndex + clamp(tone, 0, look.levels - 1));
}

uint8_t texel(int32_t x, int32_t y)
{
    const BrickSpot s = locate(x, y);
    const bool mortar = s.row >= s.rows - bedJoint || s.column < headJoint;
    return mortar ? mortarTexel(x, y, s) : brickTexel(x, y, s);
}

void setEntry(Image& image, int32_t index, Rgb c)
{
    image.palette[index * 4 + 0] = static_cast<uint8_t>(c.b);
    image.palette[index * 4 + 1] = static_cast<uint8_t>(c.g);
    image.palette[index * 4 + 2] = static_cast<uint8_t>(c.r);
}

// A ramp from about 16% of base (level 0) up to base (last level).
void setRamp(Image& image, int32_t first, int32_t levels, Rgb base)
{
    for (int32_t l = 0; l < levels; ++l) {
        const int32_t scale = 16 + 84 * l / (levels - 1);   // percent
        setEntry(image, first + l, {base.r * scale / 100, base.g * scale / 100, base.b * scale / 100});
    }
}

Image makeWall()
{
    Image image;   // unused entries stay black
    for (int32_t c = 0; c < brickColours; ++c)
        setRamp(image, c * brickLevels, brickLevels, brickBase[c]);
    setRamp(image, mortarFirst, mortarLevels, mortarBase);
    setRamp(image, clinkerFirst, clinkerLevels, clinkerBase);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            image.pixels[y * width + x] = texel(x, y);
    return image;
}

void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xffffu);
    put16(out, v >> 16);
}

// A standard bottom-up BMP: BITMAPFILEHEADER, BITMAPINFOHEADER, 256 palette
// entries, then the rows from the bottom one up (800 bytes each, already a
// multiple of 4).
std::vector<uint8_t> encodeBmp(const Image& image)
{
    constexpr uint32_t headerBytes = 14 + 40 + 256 * 4;
    constexpr uint32_t pixelBytes = width * height;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, headerBytes + pixelBytes);   // file size
    put32(out, 0);                          // reserved
    put32(out, headerBytes);                // offset of the pixels
    put32(out, 40);                         // info header size
    put32(out, width);
    put32(out, height);   // positive: bottom row first
    put16(out, 1);        // planes
    put16(out, 8);        // bits per pixel
    put32(out, 0);        // no compression
    put32(out, pixelBytes);
    put32(out, 2835);   // 72 dpi, both ways
    put32(out, 2835);
    put32(out, 256);   // palette entries used
    put32(out, 0);     // all of them important
    out.insert(out.end(), image.palette.begin(), image.palette.end());
    for (int32_t y = height - 1; y >= 0; --y)
        out.insert(out.end(), image.pixels.begin() + y * width, image.pixels.begin() + (y + 1) * width);
    return out;
}

}   // namespace

int main(int argc, char** argv)
{
    const char* const usage = "usage: skeleton-texgen OUT.bmp\n       skeleton-texgen --help | --version\n";
    const char* const help = "\nPaints the brick wall texture of skeleton (800x500, 8 bits per pixel,\n"
                             "its palette the game's) and writes it to OUT.bmp.\n\n"
                             "  --help     show this text\n  --version  show the version\n";
    if (answerHelpOrVersion(argc, argv, "skeleton-texgen", usage, help))
        return 0;
    // A word that looks like an option is one we do not know, never a file to overwrite.
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "skeleton-texgen: %s\n%s", argc != 2 ? "give one output file" : "unknown option",
                     usage);
        return exitUsage;
    }
    const std::vector<uint8_t> bytes = encodeBmp(makeWall());
    std::string error;
    if (!writeOutput(argv[1], std::string(bytes.begin(), bytes.end()), &error)) {
        std::fprintf(stderr, "skeleton-texgen: %s: cannot write: %s\n", argv[1], error.c_str());
        return exitCantCreate;
    }
    return 0;
}
