// Test fixtures: scratch folders, data files, a headless game.
#include "support/fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/frame.h"
#include "records/state.h"
#include "records/view.h"
#include "shell/game.h"
#include "support/bytes.h"

namespace fixture {

// Builds the files a test game reads, starts that game on the headless platform and drives or
// inspects it. File names are relative, so a test should be inside its scratch folder before
// writing. The usual order is writeSmallWorld, startGame, then turn, with pixel reading the
// resulting frame.
void writeFile(const std::string& name, const std::string& content)
{
    std::ofstream out(name, std::ios::binary);
    out << content;
}

std::string readFile(const std::string& name)
{
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeBitmap(const std::string& name, int32_t width, int32_t height, int32_t bitsPerPixel)
{
    const bool palettized = bitsPerPixel == 8;
    // BMP rows are padded to a multiple of 4 bytes: 5 true-colour pixels take 15 bytes, stored as
    // 16.
    const uint32_t rowBytes = ((static_cast<uint32_t>(width) * (palettized ? 1 : 3)) + 3) & ~3u;
    const uint32_t paletteBytes = palettized ? 256 * 4 : 0;
    // Pixels start after the 14-byte file header, the 40-byte info header and the palette: at 1078
    // for 8 bits, at 54 for 24.
    const uint32_t dataOffset = 14 + 40 + paletteBytes;
    std::string out;
    out += "BM";
    // The order of these appends is the file layout, so none may be moved or change its width.
    append32(out, dataOffset + rowBytes * static_cast<uint32_t>(height));
    append32(out, 0);
    append32(out, dataOffset);
    append32(out, 40);
    append32(out, static_cast<uint32_t>(width));
    append32(out, static_cast<uint32_t>(height));
    append16(out, 1);
    append16(out, static_cast<uint32_t>(bitsPerPixel));
    append32(out, 0);
    append32(out, rowBytes * static_cast<uint32_t>(height));
    append32(out, 2835);
    append32(out, 2835);
    append32(out, palettized ? 256 : 0);
    append32(out, 0);
    for (uint32_t i = 0; i < paletteBytes / 4; ++i) {
        out += static_cast<char>(i);         // blue
        out += static_cast<char>(255 - i);   // green
        out += static_cast<char>(i / 2);     // red
        out += '\0';
    }
    // Bottom-up rows: the file's last row is the image's top row.
    for (int32_t row = height - 1; row >= 0; --row) {
        std::string line;
        for (int32_t x = 0; x < width; ++x) {
            // Indices stay within 0 to 99. In a true-colour file the value is repeated for all
            // three channels, which gives a grey.
            const auto index = static_cast<char>((x + row) % 100);
            line.append(palettized ? 1 : 3, index);
        }
        line.resize(rowBytes, '\0');
        out += line;
    }
    writeFile(name, out);
}

void copyShippedFont()
{
    std::filesystem::copy_file(std::string(SKELETON_DATA_DIR) + "/Cour14.fnt", "Cour14.fnt",
                               std::filesystem::copy_options::overwrite_existing);
}

std::string oneWallLevel(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t nx, int32_t ny)
{
    std::ostringstream text;
    // Each N line stands for an empty child, so the wall is the root and only node of the tree.
    text << x1 << ' ' << y1 << ' ' << x2 << ' ' << y2 << ' ' << nx << ' ' << ny << " 0 1000\nN\nN\n";
    return text.str();
}

void writeSmallWorld()
{
    writeFile("test.bsp", oneWallLevel(0, 150, 100, 150, 0, -1));
    writeFile("gegner.dat", "1\n2\n20 100 100 200 0 0\n80 100 100 200 0 0\n");
    writeBitmap("wall.bmp", 800, 500);
    copyShippedFont();
}

int32_t startGame(const std::vector<const char*>& words, const headless::Config& config)
{
    // The reset comes first so that start-up already runs under this configuration.
    headless::reset(config);
    std::vector<const char*> argv{"skeleton"};
    // Only the pointers are copied; the strings must outlive the call.
    argv.insert(argv.end(), words.begin(), words.end());
    return startUp(static_cast<int32_t>(argv.size()), argv.data());
}

void turn(std::vector<int32_t> presses, std::vector<int32_t> held)
{
    TurnInput input;
    input.presses = std::move(presses);
    input.held = std::move(held);
    headless::runTurn(input);
}

void placePlayer(double x, double y, int32_t heading)
{
    player.x = x;
    player.y = y;
    player.heading = heading;
    setViewFromHeading();
    // The offset is the position's dot product with the heading's forward entries, so it has to be
    // recomputed whenever position or heading changes. The heading indexes both tables directly
    // and must lie within them.
    player.forwardOffset = angleTables.forwardX[heading] * x + angleTables.forwardY[heading] * y;
}

uint8_t pixel(int32_t x, int32_t y)
{
    const DrawTarget& frame = headless::frame();
    // Rows are bytesPerLine apart, which need not equal the width; x and y are not checked.
    return frame.pixels[y * frame.bytesPerLine + x];
}

}   // namespace fixture
