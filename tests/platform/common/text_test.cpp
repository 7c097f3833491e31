// drawTextAt: glyphs land in their cells in the draw colour, cut at the frame's edges.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/common/softkit.h"
#include "platform/frame.h"

namespace {

constexpr uint8_t ink = 9;
constexpr uint8_t paper = 200;

// The HUD font file read straight from its bytes, to say where pixels must go.
struct FntFile {
    std::vector<uint8_t> bytes;

    // Low byte first: 0x34 followed by 0x12 gives 0x1234.
    int32_t word(size_t at) const { return bytes[at] | bytes[at + 1] << 8; }
    int32_t height() const { return word(88); }
    int32_t entry(uint8_t code) const
    {
        const int32_t first = bytes[95];
        const int32_t last = bytes[96];
        // The default in byte 97 is already counted from the first code, so it is used as an index
        // without subtracting.
        return code >= first && code <= last ? code - first : bytes[97];
    }
    // The glyph table starts at 118 with four bytes an entry: a 16-bit width, then the 16-bit file
    // offset of the bits.
    int32_t width(uint8_t code) const { return word(118 + 4 * entry(code)); }
    bool set(uint8_t code, int32_t x, int32_t y) const
    {
        const int32_t offset = word(118 + 4 * entry(code) + 2);
        // Bits lie in strips eight pixels wide, each stored top to bottom in height() bytes,
        // leftmost pixel in the high bit. Pixel (10, 3) is thus byte height() + 3 of the glyph,
        // mask 0x20.
        return (bytes[offset + (x / 8) * height() + y] & (0x80 >> (x % 8))) != 0;
    }
};

FntFile readHudFont()
{
    std::ifstream in(std::string(SKELETON_DATA_DIR) + "/Cour14.fnt", std::ios::binary);
    return {{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}};
}

// The picture text at (x, y) must give in a width x height frame of paper.
std::vector<uint8_t> expectedFrame(const FntFile& fnt, int32_t width, int32_t height, int64_t x, int64_t y,
                                   const std::string& text)
{
    std::vector<uint8_t> frame(static_cast<size_t>(width * height), paper);
    for (const char c : text) {
        // Where char is signed, 0xc9 would be negative and miss its table entry.
        const auto code = static_cast<uint8_t>(c);
        for (int32_t row = 0; row < fnt.height(); ++row)
            for (int32_t col = 0; col < fnt.width(code); ++col) {
                // Summed in 64 bits, so starts near INT32_MAX run off the frame instead of
                // wrapping back into it.
                const int64_t px = x + col;
                const int64_t py = y + row;
                if (fnt.set(code, col, row) && px >= 0 && py >= 0 && px < width && py < height)
                    frame[static_cast<size_t>(py * width + px)] = ink;
            }
        x += fnt.width(code);
    }
    return frame;
}

class DrawText : public ::testing::Test {
protected:
    void SetUp() override
    {
        fnt = readHudFont();
        // The fixed header fields and the start of the glyph table must be there before FntFile
        // indexes them; a failure here keeps the test body from running.
        ASSERT_GT(fnt.bytes.size(), 200u);
        font = loadFontFile((std::string(SKELETON_DATA_DIR) + "/Cour14.fnt").c_str());
        ASSERT_NE(font, nullptr);
        ASSERT_EQ(selectFont(font), 1);
        createSoftFrame(640, 480);
        setClearColor(paper);
        clearFrame();
        setDrawColor(ink);
    }
    void TearDown() override
    {
        freeFont(font);
        // The clipping test leaves the target pointing into a vector that is gone by now.
        createSoftFrame(640, 480);
    }

    std::vector<uint8_t> frameBytes() const
    {
        const DrawTarget& target = softKit().target;
        // Takes the rows as contiguous, so it suits only a target whose bytesPerLine equals its
        // width.
        return {target.pixels, target.pixels + target.width * target.height};
    }

    FntFile fnt;
    Font* font = nullptr;
};

TEST_F(DrawText, GlyphsLandInTheirCells)
{
    drawTextAt(100, 50, "AB");
    EXPECT_EQ(frameBytes(), expectedFrame(fnt, 640, 480, 100, 50, "AB"));
    // The cell's top is (x, y): "A" has ink in its cell's rows and nowhere above.
    const DrawTarget& target = softKit().target;
    int32_t inkRows = 0;
    for (int32_t y = 50; y < 50 + fnt.height(); ++y)
        for (int32_t x = 100; x < 100 + fnt.width('A'); ++x)
            inkRows += target.pixels[y * target.bytesPerLine + x] == ink;
    // Blank glyphs in the file would let the comparison above pass with nothing drawn; ink in the
    // cell of "A" rules that out.
    EXPECT_GT(inkRows, 10);
}

TEST_F(DrawText, HudLinesAsTheFrameDrawsThem)
{
    drawTextAt(10, 10, "fps - 60");
    drawTextAt(500, 10, "Life - -2");
    drawTextAt(500, 25, "Robots - 3/5");
    std::vector<uint8_t> expected = expectedFrame(fnt, 640, 480, 10, 10, "fps - 60");
    const std::vector<uint8_t> life = expectedFrame(fnt, 640, 480, 500, 10, "Life - -2");
    const std::vector<uint8_t> robots = expectedFrame(fnt, 640, 480, 500, 25, "Robots - 3/5");
    // Each expected picture is a whole frame of paper, so only the ink of the other two is carried
    // over.
    for (size_t k = 0; k < expected.size(); ++k)
        if (life[k] == ink || robots[k] == ink)
            expected[k] = ink;
    EXPECT_EQ(frameBytes(), expected);
}

TEST_F(DrawText, EightBitCodesAndTheDefaultCharacter)
{
    const std::string text = "\xc9\x01\x7f\xff";   // E acute, below the font, its default, y diaeresis
    drawTextAt(0, 0, text.c_str());
    EXPECT_EQ(frameBytes(), expectedFrame(fnt, 640, 480, 0, 0, text));
}

TEST_F(DrawText, NothingWithoutAFont)
{
    selectFont(nullptr);
    drawTextAt(100, 50, "AB");
    drawTextAt(0, 0, nullptr);
    EXPECT_EQ(frameBytes(), std::vector<uint8_t>(640 * 480, paper));
}

// A 20 x 10 frame inside a wider, taller buffer: text crossing every edge
// fills exactly its visible part, and no byte outside the frame changes.
TEST_F(DrawText, ClippedAtTheFramesEdges)
{
    // The 12 spare bytes a row and 20 spare rows above and below catch writes that miss the frame:
    // x = -3 in row 0 would land in column 29 of the row before.
    constexpr int32_t width = 20, height = 10, stride = 32, guardRows = 20;
    struct Case {
        int32_t x, y;
        const char* text;
    };
    // Besides text cut by an edge, these start exactly one past the last row or column (10 and
    // 20), and so near the 32-bit limits that adding a width of 4 to INT32_MAX - 3 would overflow.
    const Case cases[] = {
        {-3, -5, "AB"},
        {15, 5, "WXYZ"},
        {-21, 0, "ABCD"},
        {0, -13, "gjpq"},
        {0, 9, "Tg"},
        {19, 9, "M"},
        {0, 10, "M"},
        {20, 0, "M"},
        {-7, 0, "M"},
        {INT32_MAX - 3, 0, "MM"},
        {INT32_MIN, INT32_MIN, "MM"},
        {0, INT32_MAX, "M"},
        {-100000, 2, "M"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> buffer(static_cast<size_t>(stride * (height + 2 * guardRows)), paper);
        SoftKit& kit = softKit();
        kit.target.pixels = buffer.data() + stride * guardRows;
        kit.target.bytesPerLine = stride;
        kit.target.width = width;
        kit.target.height = height;
        drawTextAt(c.x, c.y, c.text);
        const std::vector<uint8_t> expected = expectedFrame(fnt, width, height, c.x, c.y, c.text);
        for (int32_t row = -guardRows; row < height + guardRows; ++row)
            for (int32_t col = 0; col < stride; ++col) {
                const bool inside = row >= 0 && row < height && col < width;
                // The expected picture is packed at 20 bytes a row, the buffer at 32: frame pixel
                // (3, 2) is expected[43] but buffer[707].
                const uint8_t want = inside ? expected[static_cast<size_t>(row * width + col)] : paper;
                ASSERT_EQ(buffer[static_cast<size_t>((row + guardRows) * stride + col)], want)
                    << c.text << " at (" << c.x << ", " << c.y << "): pixel " << col << ", " << row;
            }
    }
}

}   // namespace
