/*
 * Checks the Md4 and Md5 classes and their one-shot functions against the RFC 1320 and RFC 1321
 * test suites and against digests at padding-boundary lengths. It also checks that feeding the
 * same bytes in random pieces, with one object reused across messages, gives the one-shot digest,
 * and that Init throws away pending input.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "accounts/md4.h"
#include "accounts/md5.h"

namespace tovrik {
namespace {

std::string Hex(const Digest128& d) {
  std::string out;
  // Two lower-case hex digits per byte plus the terminator, matching the lower-case digests in the
  // tables.
  char buf[3];
  for (uint8_t b : d) {
    std::snprintf(buf, sizeof buf, "%02x", b);
    out += buf;
  }
  return out;
}

// A message of `n` bytes that is not text, so every byte value matters.
std::string Pattern(size_t n) {
  std::string m(n, '\0');
  // Byte i is (7i+3) mod 256, giving 0x03, 0x0a, 0x11 and so on. Since 7 is odd, any 256 bytes in
  // a row take all 256 values.
  for (size_t i = 0; i < n; ++i) m[i] = static_cast<char>((i * 7 + 3) & 0xff);
  return m;
}

struct Vector {
  std::string_view input;
  std::string_view md4;
  std::string_view md5;
};

// The test suites of RFC 1320 (MD4) and RFC 1321 (MD5).
constexpr Vector kRfcVectors[] = {
    {"", "31d6cfe0d16ae931b73c59d7e0c089c0", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "bde52cb31de33e46245e05fbdbd6fb24", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "a448017aaf21d8525fc10ae87aa6729d", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "d9130a8164549fe818874806e1c7014b", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "d79e1c308aa5bbcdeea8ed63df412da9",
     "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "043f8582f241db351ce627e153e7f0e4", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "e33b4ddc9c38f2199c3e7b164fcc0536", "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(MdHashTest, RfcTestSuites) {
  for (const Vector& v : kRfcVectors) {
    EXPECT_EQ(Hex(Md4Digest(v.input)), v.md4) << '"' << v.input << '"';
    EXPECT_EQ(Hex(Md5Digest(v.input)), v.md5) << '"' << v.input << '"';
  }
}

struct LengthVector {
  size_t length;
  std::string_view md4;
  std::string_view md5;
};

// Lengths around the point where the length field no longer fits in the last
// block (56) and around block ends; digests computed by an independent
// implementation.
constexpr LengthVector kPaddingVectors[] = {
    {55, "04d44dc3dbdcf7604f259009de6e352f", "52c0e574e1198de5fe3f8f11440dcb1b"},
    {56, "cdbc435e37e7a468d04702cf9eba65bb", "46c9907fc908ee68b1e7b8e71286a518"},
    {57, "64bc5541e510813b3fbb341a858dde24", "1c805dd236c35cab25fcb1bc73802c51"},
    {63, "45a8744e99878276c47927b0164921f4", "a62f6d59e837867693f042f5b8f5a236"},
    {64, "87733dbe6c3fc125ee30897c751bd9d6", "7160b8fb5e9e4023d549c3971fbaeead"},
    {65, "82dd3042d4378ef1b420f15c61975b8b", "70bd662e7aefbda85a0f7244167b7897"},
    {119, "2c38b59be6919f10ba8ba7353ef288f7", "e84905d4214f4d1ca56c2cdcc152b143"},
    {120, "4414f924c8b7da56ae0dbe0896989660", "e3eb5a6c8669ea01a8c185b8abc8a5dc"},
};

// At 55 bytes the 0x80 marker and the 8-byte length still fit in one 64-byte block, while at 56
// they spill into a second. The values 63 to 65 and 119 to 120 cross the first block end and the
// same point one block later.
TEST(MdHashTest, PaddingBoundaries) {
  for (const LengthVector& v : kPaddingVectors) {
    const std::string m = Pattern(v.length);
    EXPECT_EQ(Hex(Md4Digest(m)), v.md4) << v.length << " bytes";
    EXPECT_EQ(Hex(Md5Digest(m)), v.md5) << v.length << " bytes";
  }
}

// Feeding a message in arbitrary pieces gives the one-shot digest, and
// Final() leaves the object ready for the next message.
template <class Hash>
void ExpectPiecewiseMatchesOneShot(Digest128 (*one_shot)(std::string_view)) {
  std::mt19937 rng(1320);
  // One object serves all 200 rounds, so if Final did not reset it, every round after the first
  // would carry earlier bytes and fail.
  Hash hash;
  for (int round = 0; round < 200; ++round) {
    const std::string m = Pattern(std::uniform_int_distribution<size_t>(0, 300)(rng));
    for (size_t pos = 0; pos < m.size();) {
      // Pieces may be empty. substr clamps at the end, so the last piece can be shorter than n,
      // and pos may pass m.size(), which ends the loop.
      const size_t n = std::uniform_int_distribution<size_t>(0, 70)(rng);
      hash.Update(std::string_view(m).substr(pos, n));
      pos += n;
    }
    // ASSERT stops at the first mismatch, so later rounds do not pile up failures built on a
    // broken state.
    ASSERT_EQ(Hex(hash.Final()), Hex(one_shot(m))) << m.size() << " bytes";
  }
}

TEST(MdHashTest, PiecewiseUpdatesMatchOneShot) {
  ExpectPiecewiseMatchesOneShot<Md4>(&Md4Digest);
  ExpectPiecewiseMatchesOneShot<Md5>(&Md5Digest);
}

TEST(MdHashTest, InitDiscardsPendingInput) {
  Md5 md5;
  md5.Update("some bytes that will be thrown away");
  // Drops the bytes already buffered. The expected value is the RFC digest of "abc" alone.
  md5.Init();
  md5.Update("abc");
  EXPECT_EQ(Hex(md5.Final()), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
}  // namespace tovrik
