// Little-endian fields of a file a test builds by hand (a header, say):
// written into a buffer already as large as the field needs, or appended to
// a string.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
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

inline void append16(std::string& out, uint32_t value)
{
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>((value >> 8) & 0xff);
}

inline void append32(std::string& out, uint32_t value)
{
    append16(out, value & 0xffff);
    append16(out, value >> 16);
}
