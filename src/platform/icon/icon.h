// The program's icon, painted from shapes at any size: the window icon the
// SDL layer sets and the PNGs skeleton-icongen writes for the desktop.
#pragma once

#include <cstdint>
#include <vector>

// size x size pixels, row by row from the top, 4 bytes each: red, green,
// blue, alpha (not premultiplied). size is at least 1.
std::vector<uint8_t> paintIcon(int32_t size);
