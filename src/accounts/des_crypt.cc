#include "accounts/des_crypt.h"

#include <array>
#include <bit>
#include <random>

namespace tovrik {

namespace {

// DES tables as published (FIPS 46): bit 1 is the most significant bit.
constexpr std::array<uint8_t, 64> kFinalPermutation = {
    40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,  //
    38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,  //
    36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,  //
    34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};

constexpr std::array<uint8_t, 32> kP = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23,
                                        26, 5, 18, 31, 10, 2,  8,  24, 14, 32, 27,
                                        3,  9, 19, 13, 30, 6,  22, 11, 4,  25};

constexpr std::array<uint8_t, 56> kPc1 = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                                          10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                                          63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                                          14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

constexpr std::array<uint8_t, 48> kPc2 = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

constexpr std::array<uint8_t, 16> kKeyShifts = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

constexpr uint8_t kSBoxes[8][4][16] = {{{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7},
                                        {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
                                        {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0},
                                        {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13}},
                                       {{15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10},
                                        {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
                                        {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15},
                                        {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9}},
                                       {{10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8},
                                        {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
                                        {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7},
                                        {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12}},
                                       {{7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15},
                                        {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
                                        {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4},
                                        {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14}},
                                       {{2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9},
                                        {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
                                        {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14},
                                        {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3}},
                                       {{12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11},
                                        {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
                                        {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6},
                                        {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13}},
                                       {{4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1},
                                        {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
                                        {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2},
                                        {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12}},
                                       {{13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7},
                                        {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
                                        {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8},
                                        {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}}};

// Output bit k (counting from the most significant) is input bit table[k] of
// an `in_bits`-wide input.
template <size_t N>
constexpr uint64_t Permute(uint64_t in, int in_bits, const std::array<uint8_t, N>& table) {
  uint64_t out = 0;
  for (uint8_t bit : table) out = (out << 1) | ((in >> (in_bits - bit)) & 1);
  return out;
}

// S-box i followed by P, for each 6-bit input: the round function becomes
// eight lookups ORed together.
using SpTable = std::array<std::array<uint32_t, 64>, 8>;
constexpr SpTable MakeSpTable() {
  SpTable sp{};
  for (int box = 0; box < 8; ++box) {
    for (int in = 0; in < 64; ++in) {
      const int row = ((in >> 4) & 2) | (in & 1);
      const int column = (in >> 1) & 15;
      const uint64_t nibble = uint64_t{kSBoxes[box][row][column]} << (28 - 4 * box);
      sp[box][in] = static_cast<uint32_t>(Permute(nibble, 32, kP));
    }
  }
  return sp;
}
constexpr SpTable kSp = MakeSpTable();

// E: group i of six bits is R bits 4i .. 4i+5 (bit 0 being bit 32).
uint64_t Expand(uint32_t r) {
  const uint32_t rotated = std::rotr(r, 1);
  uint64_t e = 0;
  for (int i = 0; i < 8; ++i) e = (e << 6) | (std::rotl(rotated, 4 * i) >> 26);
  return e;
}

// Salt bit s swaps E outputs s and s + 24; in a 48-bit E value those are
// bit 23 - s of the upper and of the lower half.
uint32_t F(uint32_t r, uint64_t subkey, uint32_t salt_mask) {
  const uint64_t e = Expand(r);
  uint32_t upper = static_cast<uint32_t>(e >> 24), lower = static_cast<uint32_t>(e & 0xffffff);
  const uint32_t swap = (upper ^ lower) & salt_mask;
  const uint64_t x = ((uint64_t{upper ^ swap} << 24) | (lower ^ swap)) ^ subkey;
  uint32_t out = 0;
  for (int i = 0; i < 8; ++i) out |= kSp[i][(x >> (42 - 6 * i)) & 0x3f];
  return out;
}

using Subkeys = std::array<uint64_t, 16>;

Subkeys KeySchedule(uint64_t key) {
  constexpr uint32_t kMask28 = (1u << 28) - 1;
  const uint64_t cd = Permute(key, 64, kPc1);
  uint32_t c = static_cast<uint32_t>(cd >> 28), d = static_cast<uint32_t>(cd & kMask28);
  Subkeys subkeys;
  for (int round = 0; round < 16; ++round) {
    const int s = kKeyShifts[round];
    c = ((c << s) | (c >> (28 - s))) & kMask28;
    d = ((d << s) | (d >> (28 - s))) & kMask28;
    subkeys[round] = Permute((uint64_t{c} << 28) | d, 56, kPc2);
  }
  return subkeys;
}

// The classic key: each of the first 8 characters shifted left by one, so
// the parity position is zero and the top bit falls off.
uint64_t PasswordKey(std::string_view password) {
  uint64_t key = 0;
  bool ended = false;
  for (size_t i = 0; i < 8; ++i) {
    ended = ended || i >= password.size() || password[i] == '\0';
    const uint8_t c = ended ? 0 : static_cast<uint8_t>(password[i]);
    key = (key << 8) | static_cast<uint8_t>(c << 1);
  }
  return key;
}

int SaltValue(char c) {
  const size_t pos = kCryptAlphabet.find(c);
  return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}

uint32_t SaltMask(int salt_bits) {
  uint32_t mask = 0;
  for (int s = 0; s < 12; ++s) {
    if ((salt_bits >> s) & 1) mask |= 1u << (23 - s);
  }
  return mask;
}

// 25 encryptions of a zero block. The initial permutation of zero is zero,
// and between encryptions the final and initial permutations cancel, so only
// the last block goes through the final permutation.
uint64_t EncryptZeroBlock(const Subkeys& subkeys, uint32_t salt_mask) {
  uint32_t left = 0, right = 0;
  for (int n = 0; n < 25; ++n) {
    for (int round = 0; round < 16; ++round) {
      const uint32_t next = left ^ F(right, subkeys[round], salt_mask);
      left = right;
      right = next;
    }
    std::swap(left, right);
  }
  return Permute((uint64_t{left} << 32) | right, 64, kFinalPermutation);
}

}  // namespace

std::optional<std::string> DesCrypt(std::string_view password, std::string_view salt) {
  if (salt.size() < 2) return std::nullopt;
  const int low = SaltValue(salt[0]), high = SaltValue(salt[1]);
  if (low < 0 || high < 0) return std::nullopt;

  const uint64_t block =
      EncryptZeroBlock(KeySchedule(PasswordKey(password)), SaltMask(low | (high << 6)));

  // 64 bits and two zero bits make 11 characters of 6 bits.
  std::string out(salt.substr(0, 2));
  out.reserve(kCryptLength);
  for (int i = 0; i < 10; ++i) out += kCryptAlphabet[(block >> (58 - 6 * i)) & 0x3f];
  out += kCryptAlphabet[(block & 0xf) << 2];
  return out;
}

std::string CryptSaltFrom(uint32_t random) {
  return {static_cast<char>('a' + random % 26), static_cast<char>('a' + random / 26 % 26)};
}

std::string NewCryptSalt() {
  static thread_local std::mt19937 generator{std::random_device{}()};
  return CryptSaltFrom(static_cast<uint32_t>(generator()));
}

}  // namespace tovrik
