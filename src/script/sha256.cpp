// SHA-256 as FIPS 180-4 gives it: 64-byte blocks, 64 rounds each, the
// message padded with a 1 bit, zeros and its length in bits.
#include "script/sha256.h"

#include <algorithm>
#include <cstring>

namespace {

// The first 32 bits of the fractional parts of the cube roots of the first 64 primes.
// clang-format off
constexpr uint32_t roundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};
// clang-format on

constexpr uint32_t rotateRight(uint32_t x, int n)
{
    // n must be from 1 to 31, since with 0 the left shift would be by 32, which is undefined for a
    // 32-bit value. The calls here use 2 to 25.
    return (x >> n) | (x << (32 - n));
}

void compressBlock(std::array<uint32_t, 8>& state, const uint8_t* block)
{
    // The first 16 words are the block itself, put together with shifts, most significant byte
    // first, so the result does not depend on the machine's byte order: 61 62 63 80 becomes
    // 0x61626380.
    uint32_t w[64];
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t{block[4 * i]} << 24 | uint32_t{block[4 * i + 1]} << 16 |
               uint32_t{block[4 * i + 2]} << 8 | uint32_t{block[4 * i + 3]};
    // Each further word is mixed from those 16, 15, 7 and 2 places back. The sums here and in the
    // rounds wrap at 32 bits, as the algorithm requires, so the type must stay unsigned.
    for (int i = 16; i < 64; ++i) {
        const uint32_t s0 = rotateRight(w[i - 15], 7) ^ rotateRight(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = rotateRight(w[i - 2], 17) ^ rotateRight(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
        const uint32_t s1 = rotateRight(e, 6) ^ rotateRight(e, 11) ^ rotateRight(e, 25);
        // Where a bit of e is set the result takes f's bit, elsewhere g's.
        const uint32_t choice = (e & f) ^ (~e & g);
        const uint32_t t1 = h + s1 + choice + roundConstants[i] + w[i];
        const uint32_t s0 = rotateRight(a, 2) ^ rotateRight(a, 13) ^ rotateRight(a, 22);
        const uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const uint32_t t2 = s0 + majority;
        // The shift runs from h down to a so that each variable takes its neighbour's old value;
        // t1 and t2 were computed before it from the old ones.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // The block's result is added to the state it started from, which chains the blocks: they must
    // come in message order.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

}   // namespace

void sha256Add(Sha256& hash, const void* bytes, size_t count)
{
    const auto* in = static_cast<const uint8_t*>(bytes);
    hash.totalBytes += count;
    // How the bytes are split between calls makes no difference. 100 bytes into an empty block
    // compress the first 64 and leave 36 waiting. A full block is compressed at once, so
    // blockBytes is below 64 on return.
    while (count > 0) {
        const size_t taken = std::min(count, hash.block.size() - hash.blockBytes);
        std::memcpy(hash.block.data() + hash.blockBytes, in, taken);
        hash.blockBytes += taken;
        in += taken;
        count -= taken;
        if (hash.blockBytes == hash.block.size()) {
            compressBlock(hash.state, hash.block.data());
            hash.blockBytes = 0;
        }
    }
}

Sha256Digest sha256Finish(Sha256& hash)
{
    // Taken before the padding, which goes through sha256Add as well and raises totalBytes.
    const uint64_t bits = hash.totalBytes * 8;
    const uint8_t one = 0x80, zero = 0;
    sha256Add(hash, &one, 1);
    // Stopping at 56 leaves 8 bytes for the length. After "abc" and the 0x80, 4 bytes wait and 52
    // zeros follow. With 60 bytes waiting the zeros fill this block, it is compressed, and they go
    // on to 56 in the next.
    while (hash.blockBytes != 56)
        sha256Add(hash, &zero, 1);
    uint8_t length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    // These 8 bytes fill the block exactly, so this call compresses it and the state read below is
    // final.
    sha256Add(hash, length, sizeof length);
    Sha256Digest digest;
    for (size_t i = 0; i < hash.state.size(); ++i)
        for (int j = 0; j < 4; ++j)
            digest[4 * i + j] = static_cast<uint8_t>(hash.state[i] >> (24 - 8 * j));
    return digest;
}

Sha256Digest sha256(std::string_view bytes)
{
    Sha256 hash;
    sha256Add(hash, bytes.data(), bytes.size());
    return sha256Finish(hash);
}

std::string digestHex(const Sha256Digest& digest)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const uint8_t byte : digest) {
        // High half first: the byte 0x3b becomes "3b".
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}
