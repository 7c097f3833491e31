// SHA-256 (FIPS 180-4): what a recording names its level's files by, the
// same on the desktop and in the page.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using Sha256Digest = std::array<uint8_t, 32>;

// A digest made block by block, for files read a piece at a time.
struct Sha256 {
    std::array<uint32_t, 8> state{0x6a09e667u, 0xbb67ae85u, 0x3c6ef372u, 0xa54ff53au,
                                  0x510e527fu, 0x9b05688cu, 0x1f83d9abu, 0x5be0cd19u};
    std::array<uint8_t, 64> block{};
    size_t blockBytes = 0;   // bytes waiting in `block`
    uint64_t totalBytes = 0;
};

void sha256Add(Sha256& hash, const void* bytes, size_t count);
// The digest of everything added; the hash is spent afterwards.
Sha256Digest sha256Finish(Sha256& hash);

Sha256Digest sha256(std::string_view bytes);
// 64 lower-case hex digits.
std::string digestHex(const Sha256Digest& digest);
