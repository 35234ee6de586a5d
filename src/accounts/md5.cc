#include "accounts/md5.h"

#include <array>
#include <bit>
#include <cmath>

namespace tovrik {

namespace {

// T[i] = floor(2^32 * |sin(i + 1)|), computed from its definition; double
// precision gives every one of the 64 values exactly.
const std::array<uint32_t, 64>& SineTable() {
  static const std::array<uint32_t, 64> table = [] {
    std::array<uint32_t, 64> t{};
    for (int i = 0; i < 64; ++i) {
      t[i] = static_cast<uint32_t>(std::floor(std::fabs(std::sin(i + 1.0)) * 4294967296.0));
    }
    return t;
  }();
  return table;
}

// Per round: the shift amounts, and the message word of step i as
// (start + step * i) mod 16.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
constexpr int kWordStart[4] = {0, 1, 5, 0};
constexpr int kWordStep[4] = {1, 5, 3, 7};

uint32_t Mix(int round, uint32_t b, uint32_t c, uint32_t d) {
  switch (round) {
    case 0:
      return (b & c) | (~b & d);
    case 1:
      return (b & d) | (c & ~d);
    case 2:
      return b ^ c ^ d;
    default:
      return c ^ (b | ~d);
  }
}

void Md5Block(uint32_t state[4], const uint8_t* block) {
  const auto& t = SineTable();
  uint32_t x[16];
  LoadBlockWords(block, x);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

  for (int i = 0; i < 64; ++i) {
    const int round = i / 16;
    const int k = (kWordStart[round] + kWordStep[round] * i) % 16;
    const uint32_t f = Mix(round, b, c, d);
    const uint32_t next = b + std::rotl(a + f + x[k] + t[i], kShift[round][i % 4]);
    a = d;
    d = c;
    c = b;
    b = next;
  }

  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

}  // namespace

Md5::Md5() : MdHash(&Md5Block) {}

Digest128 Md5Digest(const void* data, size_t size) {
  Md5 md5;
  md5.Update(data, size);
  return md5.Final();
}

}  // namespace tovrik
