#include "console/web/password_hash.h"

#include <crypt.h>
#include <gtest/gtest.h>

#include <set>

namespace tovrik {
namespace {

TEST(PasswordHashTest, YescryptHashVerifiesOnlyItsPassword) {
  std::optional<std::string> hash = HashConsolePassword("correct horse");
  ASSERT_TRUE(hash);
  EXPECT_EQ(0u, hash->rfind("$y$", 0));
  EXPECT_TRUE(VerifyConsolePassword("correct horse", *hash));
  for (const char* wrong : {"correct hors", "correct horse ", "Correct horse", ""}) {
    EXPECT_FALSE(VerifyConsolePassword(wrong, *hash)) << wrong;
  }
  // libcrypt agrees: the stored text is an ordinary crypt(3) hash.
  EXPECT_EQ(*hash, crypt("correct horse", hash->c_str()));
}

TEST(PasswordHashTest, EveryHashHasItsOwnSalt) {
  std::set<std::string> hashes;
  for (int i = 0; i < 3; ++i) hashes.insert(*HashConsolePassword("same"));
  EXPECT_EQ(3u, hashes.size());
}

TEST(PasswordHashTest, OnlyYescryptHashesCount) {
  // A DES hash of "secret" that crypt() would accept is still refused: the
  // key holds yescrypt hashes only, never a weaker form or plain text.
  std::string des = crypt("secret", "ab");
  EXPECT_FALSE(VerifyConsolePassword("secret", des));
  EXPECT_FALSE(VerifyConsolePassword("secret", "secret"));
  EXPECT_FALSE(IsConsolePasswordHash("$y$"));
  EXPECT_FALSE(IsConsolePasswordHash("$6$salt$hash"));
  EXPECT_FALSE(HashConsolePassword(""));
  EXPECT_FALSE(HashConsolePassword(std::string("a\0b", 3)));
}

TEST(PasswordHashTest, RandomHexAndComparison) {
  std::string a = RandomHex(32);
  std::string b = RandomHex(32);
  EXPECT_EQ(64u, a.size());
  EXPECT_EQ(std::string::npos, a.find_first_not_of("0123456789abcdef"));
  EXPECT_NE(a, b);
  EXPECT_TRUE(ConstantTimeEquals(a, a));
  EXPECT_FALSE(ConstantTimeEquals(a, b));
  EXPECT_FALSE(ConstantTimeEquals(a, a.substr(0, 63)));
}

}  // namespace
}  // namespace tovrik
