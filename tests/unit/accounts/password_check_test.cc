/*
 * Tests the password-check helpers: parsing the password-type text, the anonymous-password rule,
 * regular login against crypt or plain stored values, verifying the current password for regular
 * and one-time-password accounts, and the stored form of a new password. Expected crypt values
 * come from the system's crypt_r, not from the code under test. The last tests check that whatever
 * StoredPasswordFor produces is accepted afterwards by the checks and by OtpPhraseFromStored.
 */
#include <crypt.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "accounts/passphrase.h"
#include "accounts/password_check.h"

namespace tovrik {
namespace {

// Stored values are made by the C library's crypt(), not by our own.
std::string SystemCrypt(const char* password, const char* salt) {
  // crypt_r needs a zeroed crypt_data, and its result points into `data`, so it is copied into the
  // returned string before `data` goes out of scope.
  crypt_data data{};
  return crypt_r(password, salt, &data);
}

// Only an exact type text matches, except for letter case: lower case is accepted, but a trailing
// space, an unknown hash or empty text mean a regular password.
TEST(PasswordCheckTest, PasswordTypes) {
  const struct {
    std::string_view value;
    PasswordType type;
  } kCases[] = {
      {"Regular password", PasswordType::kRegular}, {"OTP S/KEY MD4", PasswordType::kOtpMd4},
      {"otp s/key md5", PasswordType::kOtpMd5},     {"OTP S/KEY MD6", PasswordType::kRegular},
      {"OTP S/KEY MD4 ", PasswordType::kRegular},   {"", PasswordType::kRegular},
  };
  for (const auto& c : kCases) EXPECT_EQ(ParsePasswordType(c.value), c.type) << c.value;
  EXPECT_EQ(OtpHashOf(PasswordType::kOtpMd4), OtpHash::kMd4);
  EXPECT_EQ(OtpHashOf(PasswordType::kOtpMd5), OtpHash::kMd5);
  // A regular password has no one-time-password hash.
  EXPECT_EQ(OtpHashOf(PasswordType::kRegular), std::nullopt);
}

// The rule as the cases show it: at least eight characters, an "@" somewhere after the first
// character, and a "." anywhere.
TEST(PasswordCheckTest, AnonymousPasswordRule) {
  const struct {
    std::string_view password;
    bool ok;
  } kCases[] = {
      {"a@b.c123", true},   // 8 characters, "@" second, "." anywhere
      {"@ab.c123", false},  // "@" first
      {"@a@b.c12", true},   // a second "@" that is not first
      {"a@b.c12", false},   // 7 characters
      {"ab@cdefg", false},  // no "."
      {"abc.defg", false},  // no "@"
      {"guest@example.org", true}, {"", false},
  };
  for (const auto& c : kCases) EXPECT_EQ(CheckAnonPass(c.password), c.ok) << c.password;
}

TEST(PasswordCheckTest, RegularLogin) {
  // The two-character salt gives the classic crypt form, which reads only the first eight password
  // characters.
  const std::string crypted = SystemCrypt("secret12", "ab");
  const struct {
    std::optional<std::string_view> stored;
    std::string_view given;
    bool encrypted;
    bool ok;
    const char* why;
  } kCases[] = {
      {crypted, "secret12", true, true, "right password"},
      {crypted, "secret12 and more", true, true, "only 8 characters count"},
      {crypted, "secret1", true, false, "too short"},
      {crypted, "Secret12", true, false, "case matters"},
      {crypted, "", true, false, "empty"},
      {std::nullopt, "secret12", true, false, "no password set"},
      {std::nullopt, "", false, false, "no password set, plain"},
      {"", "anything", true, true, "set but empty accepts anything"},
      {"", "", false, true, "set but empty, plain"},
      {"plain pw", "plain pw", false, true, "plain text"},
      {"plain pw", "Plain pw", false, false, "plain text, case matters"},
      {"plain pw", "plain pw", true, false, "plain text where crypt is expected"},
      {crypted, crypted, false, true, "encryption off compares the text"},
      {"!!", "x", true, false, "stored value that is no crypt result"},
  };
  for (const auto& c : kCases) {
    // Arguments: stored value (nullopt when unset), given password, and whether stored values are
    // crypt results.
    EXPECT_EQ(CheckRegularPassword(c.stored, c.given, c.encrypted), c.ok) << c.why;
  }
}

// For the regular type this is a strict check: an empty stored value matches only empty input. For
// one-time-password types the stored phrase is decoded with the key when encryption is on, then
// compared with the input.
TEST(PasswordCheckTest, VerifyCurrentPassword) {
  const std::string crypted = SystemCrypt("secret12", "xy");
  const std::string encoded = EncodePassphrase("my pass phrase", kDefaultPassphraseKey);
  // A regular type and an MD5 one-time-password type, so both branches are covered.
  constexpr auto kRegular = PasswordType::kRegular;
  constexpr auto kOtp = PasswordType::kOtpMd5;
  const struct {
    PasswordType type;
    std::optional<std::string_view> stored;
    std::string_view given;
    bool encrypted;
    bool ok;
    const char* why;
  } kCases[] = {
      {kRegular, crypted, "secret12", true, true, "crypt"},
      {kRegular, crypted, "secret13", true, false, "crypt, wrong"},
      {kRegular, "", "", true, true, "both empty"},
      {kRegular, "", "anything", true, false, "empty matches only empty"},
      {kRegular, std::nullopt, "", true, false, "unset"},
      {kRegular, "plain pw", "plain pw", false, true, "plain"},
      {kOtp, encoded, "my pass phrase", true, true, "encoded phrase"},
      {kOtp, encoded, "My pass phrase", true, false, "phrase, case matters"},
      {kOtp, encoded, encoded, true, false, "the stored form is not the phrase"},
      {kOtp, "my pass phrase", "my pass phrase", false, true, "plain phrase"},
      {kOtp, "", "", true, true, "both empty"},
      {kOtp, "", "x", true, false, "empty stored phrase"},
      {kOtp, std::nullopt, "", false, false, "unset"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(VerifyCurrentPassword(c.type, c.stored, c.given, c.encrypted, kDefaultPassphraseKey),
              c.ok)
        << c.why;
  }
}

// Arguments: type, new password, encryption flag, pass-phrase key, and the salt used for crypt.
TEST(PasswordCheckTest, StoredFormOfANewPassword) {
  const std::string_view key = kDefaultPassphraseKey;
  // A regular password with encryption on is stored as crypt with the given salt.
  EXPECT_EQ(StoredPasswordFor(PasswordType::kRegular, "n3w password", true, key, "qz"),
            SystemCrypt("n3w password", "qz"));
  EXPECT_EQ(StoredPasswordFor(PasswordType::kRegular, "n3w password", false, key, "qz"),
            "n3w password");
  // With encryption on, a one-time-password phrase is stored encoded with the key, not through
  // crypt.
  EXPECT_EQ(StoredPasswordFor(PasswordType::kOtpMd4, "new phrase", true, key, "qz"),
            EncodePassphrase("new phrase", key));
  EXPECT_EQ(StoredPasswordFor(PasswordType::kOtpMd5, "new phrase", false, key, "qz"), "new phrase");
  // An empty new password gives nullopt for either type, whatever the encryption setting.
  EXPECT_EQ(StoredPasswordFor(PasswordType::kRegular, "", true, key, "qz"), std::nullopt);
  EXPECT_EQ(StoredPasswordFor(PasswordType::kOtpMd5, "", false, key, "qz"), std::nullopt);

  // What is stored is what the checks accept afterwards.
  for (bool encrypted : {true, false}) {
    const auto regular = StoredPasswordFor(PasswordType::kRegular, "pw4u", encrypted, key, "ab");
    ASSERT_TRUE(regular.has_value());
    EXPECT_TRUE(CheckRegularPassword(*regular, "pw4u", encrypted));
    EXPECT_TRUE(VerifyCurrentPassword(PasswordType::kRegular, *regular, "pw4u", encrypted, key));
    const auto phrase = StoredPasswordFor(PasswordType::kOtpMd5, "phrase", encrypted, key, "ab");
    ASSERT_TRUE(phrase.has_value());
    EXPECT_TRUE(VerifyCurrentPassword(PasswordType::kOtpMd5, *phrase, "phrase", encrypted, key));
    // OtpPhraseFromStored undoes the stored form, plain or encoded, to give the phrase itself.
    EXPECT_EQ(OtpPhraseFromStored(*phrase, encrypted, key), "phrase");
  }
}

TEST(PasswordCheckTest, OnlyThe249FirstStoredCharactersOfAPhraseAreRead) {
  const std::string_view key = kDefaultPassphraseKey;
  const std::string long_phrase(300, 'p');
  // A plain stored phrase is cut at 249 characters.
  EXPECT_EQ(OtpPhraseFromStored(long_phrase, false, key), long_phrase.substr(0, 249));
  // 249 hex digits are 124 bytes and a dropped odd digit.
  EXPECT_EQ(OtpPhraseFromStored(EncodePassphrase(long_phrase, key), true, key),
            long_phrase.substr(0, 124));
  // An unset stored value gives an empty phrase.
  EXPECT_EQ(OtpPhraseFromStored(std::nullopt, true, key), "");
}

}  // namespace
}  // namespace tovrik
