// Little-endian fields written into a byte buffer a test builds by hand (a
// file header, say); the buffer is already as large as the field needs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

inline void put16(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

inline void put32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    put16(out, at, value & 0xffff);
    put16(out, at + 2, value >> 16);
}
