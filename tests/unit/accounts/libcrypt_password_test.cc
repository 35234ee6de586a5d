// Stored passwords in libcrypt's "$id$" format: hashes made by the usual
// tools must log in, wrong passwords and damaged hashes must not, and
// PasswordHash=YESCRYPT must store new passwords so that they log in.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "accounts/libcrypt_hash.h"
#include "accounts/password_check.h"

namespace tovrik {
namespace {

// `mkpasswd -m yescrypt 'S3cret pw'` and
// `echo -n 'S3cret pw' | openssl passwd -6 -salt abcdefgh -stdin`.
constexpr char kMkpasswdYescrypt[] =
    "$y$j9T$.Bj3IunRLlJs8EViGb5w1/$xGDwh5DLqCP2Eggpvd.iiUD.k9m.37AHOILWAsr/Y5B";
constexpr char kOpensslSha512[] =
    "$6$abcdefgh$ZEMKBsM4/Eqw54LhXlVVpgj0WwPdbMcnvvY7ovNr57Sc0gB1C/NgSpSXX8cK2mmBkoNXdpMADhFG6pVf."
    "WUWz0";

TEST(LibcryptPasswordTest, ToolHashesCheckWithEncryptPasswords) {
  const struct {
    const char* name;
    std::string stored;
    std::string given;
    bool encrypted;
    bool ok;
  } kCases[] = {
      {"mkpasswd yescrypt", kMkpasswdYescrypt, "S3cret pw", true, true},
      {"openssl sha-512", kOpensslSha512, "S3cret pw", true, true},
      {"yescrypt wrong password", kMkpasswdYescrypt, "S3cret pW", true, false},
      {"sha-512 wrong password", kOpensslSha512, "S3cret p", true, false},
      {"sha-512 prefix of the password", kOpensslSha512, "S3cret pw!", true, false},
      // A damaged hash must never accept, not even the empty password.
      {"truncated hash", std::string(kOpensslSha512).substr(0, 30), "S3cret pw", true, false},
      {"unknown method", "$zz$abc$def", "", true, false},
      // Without EncryptPasswords the stored text is the password itself.
      {"plain text off", kOpensslSha512, "S3cret pw", false, false},
      {"plain text equal", kOpensslSha512, kOpensslSha512, false, true},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(CheckRegularPassword(c.stored, c.given, c.encrypted), c.ok) << c.name;
    EXPECT_EQ(VerifyCurrentPassword(PasswordType::kRegular, c.stored, c.given, c.encrypted, ""),
              c.ok)
        << c.name;
  }
}

TEST(LibcryptPasswordTest, NewPasswordsFollowPasswordHash) {
  const std::string yescrypt_salt = NewPasswordSalt(true);
  ASSERT_EQ(yescrypt_salt.substr(0, 3), "$y$");
  std::optional<std::string> stored =
      StoredPasswordFor(PasswordType::kRegular, "n3w pass", true, "", yescrypt_salt);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->substr(0, 3), "$y$");
  EXPECT_TRUE(CheckRegularPassword(*stored, "n3w pass", true));
  EXPECT_FALSE(CheckRegularPassword(*stored, "n3w pas", true));

  const std::string des_salt = NewPasswordSalt(false);
  EXPECT_EQ(des_salt.size(), 2u);
  stored = StoredPasswordFor(PasswordType::kRegular, "n3w pass", true, "", des_salt);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->size(), 13u);
  EXPECT_TRUE(CheckRegularPassword(*stored, "n3w pass", true));
}

}  // namespace
}  // namespace tovrik
