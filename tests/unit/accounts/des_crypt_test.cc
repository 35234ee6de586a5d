/*
 * Checks DesCrypt against the C library's crypt_r, used as an independent oracle, on random
 * passwords and salts. It then pins single behaviours: the length and alphabet of the result, that
 * only the first eight characters count and only in seven bits, that a zero byte ends the
 * password, that extra salt characters are ignored and that malformed salts are rejected. Last, it
 * checks that CryptSaltFrom and NewCryptSalt give salts of two lower-case letters.
 */
#include <crypt.h>
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "accounts/des_crypt.h"

namespace tovrik {
namespace {

// The C library's crypt() is the oracle: it implements the same traditional
// DES scheme independently.
std::string SystemCrypt(const std::string& password, const std::string& salt) {
  // crypt_r needs its work area zeroed before first use. A null result becomes an empty string,
  // which never equals a successful result, so it shows up as a mismatch.
  crypt_data data{};
  const char* out = crypt_r(password.c_str(), salt.c_str(), &data);
  return out == nullptr ? std::string() : std::string(out);
}

TEST(DesCryptTest, MatchesSystemCryptOnRandomPasswordsAndSalts) {
  // A fixed seed keeps the 400 cases the same on every run. Byte 0 is left out because it would
  // end the password early, and lengths up to 16 go past the eight characters that count.
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> length(0, 16), byte(1, 255), salt_char(0, 63);
  for (int i = 0; i < 400; ++i) {
    std::string password(length(rng), '\0');
    for (char& c : password) c = static_cast<char>(byte(rng));  // 8-bit bytes included
    const std::string salt = {kCryptAlphabet[salt_char(rng)], kCryptAlphabet[salt_char(rng)]};
    const std::optional<std::string> ours = DesCrypt(password, salt);
    ASSERT_TRUE(ours.has_value()) << "salt " << salt;
    ASSERT_EQ(*ours, SystemCrypt(password, salt)) << "case " << i << ", salt " << salt;
  }
}

TEST(DesCryptTest, ResultShape) {
  const std::string out = DesCrypt("password", "ab").value();
  EXPECT_EQ(out, SystemCrypt("password", "ab"));
  ASSERT_EQ(out.size(), kCryptLength);
  EXPECT_EQ(out.substr(0, 2), "ab");
  EXPECT_EQ(out.find_first_not_of(kCryptAlphabet), std::string::npos);
}

TEST(DesCryptTest, OnlySevenBitsOfTheFirstEightCharactersCount) {
  const std::string base = DesCrypt("abcdefgh", "xy").value();
  EXPECT_EQ(DesCrypt("abcdefgh-anything", "xy"), base);
  // Each byte is the matching letter with the high bit set; since that bit is dropped, the result
  // equals the one for "abcdefgh".
  EXPECT_EQ(DesCrypt("\xe1\xe2\xe3\xe4\xe5\xe6\xe7\xe8", "xy"), base);  // 'a' | 0x80 ...
  EXPECT_NE(DesCrypt("abcdefgX", "xy"), base);
}

TEST(DesCryptTest, PasswordEndsAtZeroByte) {
  EXPECT_EQ(DesCrypt(std::string_view("abc\0def", 7), "xy"), DesCrypt("abc", "xy"));
}

TEST(DesCryptTest, ExtraSaltCharactersAreIgnored) {
  const std::string stored = DesCrypt("secret", "Qz").value();
  // A stored hash begins with its salt, so passing the whole hash as the salt reproduces it; this
  // is how a check can reuse a stored value.
  EXPECT_EQ(DesCrypt("secret", stored), stored);
}

TEST(DesCryptTest, RejectsMalformedSalts) {
  // Covers an empty salt, a one-character salt, characters outside the alphabet in either place, a
  // space, and an 8-bit byte.
  for (std::string_view salt : {"", "a", "a!", "!a", "a b", "a\xe1"}) {
    EXPECT_FALSE(DesCrypt("password", salt).has_value()) << '"' << salt << '"';
  }
}

TEST(DesCryptTest, SaltsAreTwoLowerCaseLetters) {
  // Values around 26 and 676 probe where the letters wrap, and 0xffffffff the top of the range.
  for (uint32_t r : {0u, 25u, 26u, 675u, 676u, 0xffffffffu}) {
    const std::string salt = CryptSaltFrom(r);
    ASSERT_EQ(salt.size(), 2u);
    for (char c : salt) EXPECT_TRUE(c >= 'a' && c <= 'z') << r;
  }
  EXPECT_EQ(CryptSaltFrom(0), "aa");
  // 103 is 3×26+25. The expected "zd" means the first letter comes from 103 mod 26 = 25 ('z') and
  // the second from 103/26 = 3 ('d').
  EXPECT_EQ(CryptSaltFrom(26 * 3 + 25), "zd");
  const std::string fresh = NewCryptSalt();
  EXPECT_TRUE(DesCrypt("x", fresh).has_value()) << fresh;
}

}  // namespace
}  // namespace tovrik
