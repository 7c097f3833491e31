// Tests of the texture and sound generators and of the data files they made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/scratch.h"

namespace {

std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string dataFile(const std::string& name)
{
    return std::string(DATA_DIR) + "/" + name;
}

uint32_t le16(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | (b[at + 1] << 8);
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at)
{
    return le16(b, at) | (le16(b, at + 2) << 16);
}

// One generated file: the command that makes it and the committed copy.
struct Generated {
    const char* program;
    const char* arguments;   // before the output path
    const char* name;        // in data/
};

constexpr Generated generated[] = {
    {TEXGEN, "", "wall.bmp"},
    {SOUNDGEN, "laugh", "laugh1.pcm"},
    {SOUNDGEN, "explosion", "explosi1.pcm"},
};

TEST(DataFiles, GeneratorsRemakeTheCommittedFilesExactly)
{
    const fixture::ScratchDir scratch;
    for (const Generated& g : generated) {
        SCOPED_TRACE(g.name);
        const std::string out = std::string("regenerated-") + g.name;
        const std::string command = std::string("'") + g.program + "' " + g.arguments + " '" + out + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::vector<uint8_t> made = readFile(out);
        const std::vector<uint8_t> committed = readFile(dataFile(g.name));
        ASSERT_FALSE(made.empty());
        EXPECT_TRUE(made == committed)
            << "data/" << g.name << " is not what its generator makes: run tools/regenerate-data";
    }
}

TEST(DataFiles, GeneratorsRefuseBadCommandLines)
{
    const fixture::ScratchDir scratch;
    for (const std::string& command :
         {std::string("'") + TEXGEN + "'", std::string("'") + SOUNDGEN + "' thunder out.pcm",
          std::string("'") + SOUNDGEN + "' laugh"}) {
        const int status = std::system((command + " 2>/dev/null").c_str());
        EXPECT_NE(status, 0) << command;
    }
}

// ---- wall.bmp --------------------------------------------------------------

struct Texture {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> palette;   // 256 x (blue, green, red, reserved)
    std::vector<uint8_t> pixels;    // top row first
};

// Reads the committed texture the way a BMP loader would, checking the header
// as it goes.
Texture readTexture()
{
    const std::vector<uint8_t> b = readFile(dataFile("wall.bmp"));
    Texture t;
    EXPECT_GE(b.size(), 54u + 1024u);
    if (b.size() < 54 + 1024)
        return t;
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(le32(b, 2), b.size());
    const uint32_t offset = le32(b, 10);
    EXPECT_EQ(le32(b, 14), 40u);   // BITMAPINFOHEADER
    EXPECT_EQ(le16(b, 26), 1u);    // planes
    EXPECT_EQ(le16(b, 28), 8u);    // bits per pixel
    EXPECT_EQ(le32(b, 30), 0u);    // uncompressed
    const uint32_t colours = le32(b, 46);
    EXPECT_TRUE(colours == 0 || colours == 256);
    t.width = static_cast<int32_t>(le32(b, 18));
    const int32_t storedHeight = static_cast<int32_t>(le32(b, 22));
    t.height = storedHeight < 0 ? -storedHeight : storedHeight;
    const size_t stride = (static_cast<size_t>(t.width) + 3) / 4 * 4;
    EXPECT_EQ(offset, 54u + 1024u);
    EXPECT_EQ(b.size(), offset + stride * t.height);
    if (b.size() != offset + stride * t.height)
        return t;
    t.palette.assign(b.begin() + 54, b.begin() + 54 + 1024);
    for (int32_t row = 0; row < t.height; ++row) {
        const int32_t stored = storedHeight < 0 ? row : t.height - 1 - row;
        const auto first = b.begin() + offset + stride * stored;
        t.pixels.insert(t.pixels.end(), first, first + t.width);
    }
    return t;
}

bool overwrittenByTheGame(int32_t index)
{
    return (index >= 100 && index <= 187) || index >= 252;
}

TEST(WallTexture, Is800By500With8BitsAndAPalette)
{
    const Texture t = readTexture();
    EXPECT_EQ(t.width, 800);
    EXPECT_EQ(t.height, 500);
    EXPECT_EQ(t.palette.size(), 1024u);
    EXPECT_EQ(t.pixels.size(), 800u * 500u);
}

TEST(WallTexture, UsesOnlyThePaletteEntriesTheGameKeeps)
{
    const Texture t = readTexture();
    ASSERT_EQ(t.pixels.size(), 800u * 500u);
    std::vector<int32_t> used(256, 0);
    for (uint8_t p : t.pixels)
        ++used[p];
    int32_t distinct = 0;
    for (int32_t i = 0; i < 256; ++i) {
        if (used[i] == 0)
            continue;
        ++distinct;
        EXPECT_FALSE(overwrittenByTheGame(i)) << "pixels use palette entry " << i;
        const int32_t brightness = t.palette[i * 4] + t.palette[i * 4 + 1] + t.palette[i * 4 + 2];
        EXPECT_GT(brightness, 0) << "used entry " << i << " is black";
    }
    EXPECT_GE(distinct, 40) << "a wall needs some variety of tone";
}

// Mortar is pale and nearly grey; bricks, even the dark burnt ones, are red
// or brown.
bool isMortar(const Texture& t, int32_t x, int32_t y)
{
    const uint8_t* c = &t.palette[t.pixels[y * t.width + x] * 4];
    const int32_t red = c[2], blue = c[0];
    return (red - blue) * 4 < red;
}

// Lengths of the runs of `wanted` along a closed loop of flags, the run that
// wraps around the end counted once.
std::vector<int32_t> circularRuns(const std::vector<bool>& flags, bool wanted)
{
    const int32_t n = static_cast<int32_t>(flags.size());
    int32_t start = 0;
    while (start < n && flags[start] == wanted)
        ++start;   // begin just after a run
    std::vector<int32_t> runs;
    int32_t length = 0;
    for (int32_t i = 1; i <= n; ++i) {
        if (flags[(start + i) % n] == wanted) {
            ++length;
        } else if (length > 0) {
            runs.push_back(length);
            length = 0;
        }
    }
    return runs;
}

TEST(WallTexture, TilesAcrossBothWraps)
{
    // The renderer wraps u modulo 800 and v modulo 500. Brick courses, counted
    // around the vertical wrap, and bricks in each course, counted around the
    // horizontal wrap, all have their usual size: no sliver of a course or a
    // brick, and no doubled joint, where the image's edges meet.
    const Texture t = readTexture();
    ASSERT_EQ(t.pixels.size(), 800u * 500u);
    std::vector<bool> bedJoint(t.height);
    for (int32_t y = 0; y < t.height; ++y) {
        int32_t mortar = 0;
        for (int32_t x = 0; x < t.width; ++x)
            mortar += isMortar(t, x, y);
        bedJoint[y] = mortar * 10 >= t.width * 9;
    }
    const std::vector<int32_t> courses = circularRuns(bedJoint, false);
    ASSERT_GE(courses.size(), 10u);
    ASSERT_LE(courses.size(), 14u);
    const auto [lowest, highest] = std::minmax_element(courses.begin(), courses.end());
    EXPECT_LE(*highest - *lowest, 3);
    // The middle row of each course, found from the joint above it.
    int32_t y = 0;
    while (!bedJoint[y])
        ++y;
    for (size_t c = 0; c < courses.size(); ++c) {
        while (bedJoint[y % t.height])
            ++y;
        const int32_t middle = (y + courses[c] / 2) % t.height;
        y += courses[c];
        std::vector<bool> brick(t.width);
        for (int32_t x = 0; x < t.width; ++x)
            brick[x] = !isMortar(t, x, middle);
        const std::vector<int32_t> bricks = circularRuns(brick, true);
        SCOPED_TRACE("course at row " + std::to_string(middle));
        EXPECT_GE(bricks.size(), 6u);
        EXPECT_LE(bricks.size(), 10u);
        const auto [shortest, longest] = std::minmax_element(bricks.begin(), bricks.end());
        EXPECT_GE(*shortest * 4, *longest * 3);
    }
}

// ---- the samples -------------------------------------------------------------

constexpr int32_t sampleRate = 22050;

double mean(const std::vector<uint8_t>& s)
{
    double sum = 0;
    for (uint8_t v : s)
        sum += v;
    return s.empty() ? 0 : sum / s.size();
}

TEST(Samples, AreUnsigned8BitCentredOnSilence)
{
    // Unsigned 8-bit: silence is 128, so a signed sample would sit around 0
    // and 255 and show a mean far from 128.
    for (const char* name : {"laugh1.pcm", "explosi1.pcm"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> s = readFile(dataFile(name));
        ASSERT_FALSE(s.empty());
        EXPECT_NEAR(mean(s), 128.0, 3.0);
        int32_t clipped = 0;
        for (uint8_t v : s)
            clipped += (v == 0 || v == 255);
        EXPECT_EQ(clipped, 0);
    }
}

TEST(Samples, LaughIsAFewSecondsAndLoopsWithoutAClick)
{
    const std::vector<uint8_t> s = readFile(dataFile("laugh1.pcm"));
    ASSERT_GE(s.size(), 3u);
    EXPECT_GE(s.size(), 2u * sampleRate);
    EXPECT_LE(s.size(), 10u * sampleRate);
    const int32_t n = static_cast<int32_t>(s.size());
    const int32_t last = s[n - 1], beforeLast = s[n - 2], first = s[0], second = s[1];
    EXPECT_LE(std::abs(first - last), 2);
    // The slope carries on over the seam: the first sample is about where the
    // last two point to, and so on.
    EXPECT_LE(std::abs(first - (2 * last - beforeLast)), 2);
    EXPECT_LE(std::abs(second - (2 * first - last)), 2);
}

TEST(Samples, ExplosionIsAShortBurstThatDiesAway)
{
    const std::vector<uint8_t> s = readFile(dataFile("explosi1.pcm"));
    EXPECT_GE(s.size(), sampleRate / 2u);
    EXPECT_LE(s.size(), 1u * sampleRate);
    ASSERT_GE(s.size(), sampleRate / 2u);
    auto loudness = [&](size_t from, size_t count) {
        double sum = 0;
        for (size_t i = from; i < from + count; ++i)
            sum += (s[i] - 128.0) * (s[i] - 128.0);
        return sum / count;
    };
    const size_t tenth = sampleRate / 10;
    EXPECT_GT(loudness(0, tenth), 100.0 * loudness(s.size() - tenth, tenth));   // fast attack, decay
    EXPECT_GT(loudness(0, sampleRate / 100), 400.0);                            // loud from the start
    EXPECT_NEAR(s.back(), 128, 1);
}

}   // namespace
