// The committed wall texture through the platform's own BMP loader, as the game's reset loads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "support/bitmapshape.h"

namespace {

std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WallTextureLoader, LoadsTopRowFirstWithItsPalette)
{
    const std::string path = std::string(DATA_DIR) + "/wall.bmp";
    const std::vector<uint8_t> file = readFile(path);
    ASSERT_EQ(file.size(), 54u + 1024u + 800u * 500u);
    Bitmap* bitmap = loadBitmapFile(path.c_str(), 1);
    ASSERT_TRUE(hasShape(bitmap, 800, 500, 8, 1));
    for (int32_t i = 0; i < 256; ++i) {
        for (int32_t c = 0; c < 3; ++c)   // blue, green, red
            EXPECT_EQ(bitmap->palette[i * 4 + c], file[54 + i * 4 + c]) << "entry " << i;
    }
    // The file stores the bottom row first; the loader gives the top row first.
    int32_t wrongRows = 0;
    for (int32_t row = 0; row < 500; ++row) {
        const uint8_t* loaded = bitmap->pixels + row * bitmap->bytesPerLine;
        const uint8_t* stored = file.data() + 1078 + (499 - row) * 800;
        wrongRows += !std::equal(loaded, loaded + 800, stored);
    }
    EXPECT_EQ(wrongRows, 0);
    freeBitmap(bitmap);
}

}   // namespace
