/*
 * Supplies MD4's block function to MdHash, which handles buffering, padding and the length field.
 * Md4Block reads one 64-byte block as sixteen words, runs three rounds of sixteen steps on copies
 * of the four state words and adds them back into the state.
 */
#include "accounts/md4.h"

#include <bit>

namespace tovrik {

namespace {

inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) {
  return (x & y) | (~x & z);
}
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) {
  return (x & y) | (x & z) | (y & z);
}
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) {
  return x ^ y ^ z;
}

constexpr uint32_t kRound2 = 0x5a827999;
constexpr uint32_t kRound3 = 0x6ed9eba1;

void Md4Block(uint32_t state[4], const uint8_t* block) {
  uint32_t x[16];
  LoadBlockWords(block, x);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

  // Round 1 takes the words in order, four per pass; pass i=4 uses x[4] to x[7].
  for (int i = 0; i < 16; i += 4) {
    a = std::rotl(a + F(b, c, d) + x[i], 3);
    d = std::rotl(d + F(a, b, c) + x[i + 1], 7);
    c = std::rotl(c + F(d, a, b) + x[i + 2], 11);
    b = std::rotl(b + F(c, d, a) + x[i + 3], 19);
  }
  // Round 2 takes columns; pass i=1 uses x[1], x[5], x[9] and x[13].
  for (int i = 0; i < 4; ++i) {
    a = std::rotl(a + G(b, c, d) + x[i] + kRound2, 3);
    d = std::rotl(d + G(a, b, c) + x[i + 4] + kRound2, 5);
    c = std::rotl(c + G(d, a, b) + x[i + 8] + kRound2, 9);
    b = std::rotl(b + G(c, d, a) + x[i + 12] + kRound2, 13);
  }
  // Round 3 walks the words in bit-reversed order: 0, 2, 1, 3 per column.
  for (int i : {0, 2, 1, 3}) {
    a = std::rotl(a + H(b, c, d) + x[i] + kRound3, 3);
    d = std::rotl(d + H(a, b, c) + x[i + 8] + kRound3, 9);
    c = std::rotl(c + H(d, a, b) + x[i + 4] + kRound3, 11);
    b = std::rotl(b + H(c, d, a) + x[i + 12] + kRound3, 15);
  }

  // Adding rather than replacing makes the result depend on the state before this block as well as
  // on the block.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

}  // namespace

Md4::Md4() : MdHash(&Md4Block) {}

Digest128 Md4Digest(const void* data, size_t size) {
  Md4 md4;
  md4.Update(data, size);
  return md4.Final();
}

}  // namespace tovrik
