/*
 * Decides password matches and produces stored password values from plain arguments, without
 * reading the configuration. Regular passwords are compared as plain text, by libcrypt hash, or by
 * DES crypt with the stored value as salt. One-time-password accounts instead store their pass
 * phrase, encoded with the pass-phrase key when encryption is on.
 */
#include "accounts/password_check.h"

#include "accounts/des_crypt.h"
#include "accounts/libcrypt_hash.h"
#include "accounts/passphrase.h"
#include "util/ascii_case.h"

namespace tovrik {

namespace {

struct TypeName {
  std::string_view text;
  PasswordType type;
};
constexpr TypeName kOtpTypes[] = {{"OTP S/KEY MD4", PasswordType::kOtpMd4},
                                  {"OTP S/KEY MD5", PasswordType::kOtpMd5}};

bool MatchesStoredRegular(std::string_view stored, std::string_view given, bool encrypted) {
  // Unencrypted storage compares the text exactly, case included.
  if (!encrypted) return given == stored;
  if (IsLibcryptHash(stored)) return MatchesLibcryptHash(given, stored);
  // DesCrypt gets the whole stored value as its salt argument, and the result must reproduce that
  // value.
  const std::optional<std::string> hashed = DesCrypt(given, stored);
  return hashed && *hashed == stored;
}

}  // namespace

PasswordType ParsePasswordType(std::string_view value) {
  for (const TypeName& t : kOtpTypes) {
    if (EqualsIgnoringCase(value, t.text)) return t.type;
  }
  return PasswordType::kRegular;
}

std::optional<OtpHash> OtpHashOf(PasswordType type) {
  switch (type) {
    case PasswordType::kOtpMd4:
      return OtpHash::kMd4;
    case PasswordType::kOtpMd5:
      return OtpHash::kMd5;
    default:
      return std::nullopt;
  }
}

bool CheckAnonPass(std::string_view password) {
  return password.size() >= 8 && password.find('@', 1) != std::string_view::npos &&
         password.find('.') != std::string_view::npos;
}

bool CheckRegularPassword(std::optional<std::string_view> stored, std::string_view given,
                          bool encrypted) {
  if (!stored) return false;
  return stored->empty() || MatchesStoredRegular(*stored, given, encrypted);
}

bool VerifyCurrentPassword(PasswordType type, std::optional<std::string_view> stored,
                           std::string_view given, bool encrypted,
                           std::string_view passphrase_key) {
  if (!stored) return false;
  if (stored->empty()) return given.empty();
  if (type == PasswordType::kRegular) return MatchesStoredRegular(*stored, given, encrypted);
  // For pass phrases, the stored value is decoded back to the phrase and compared directly.
  return (encrypted ? DecodePassphrase(*stored, passphrase_key) : std::string(*stored)) == given;
}

std::optional<std::string> StoredPasswordFor(PasswordType type, std::string_view new_password,
                                             bool encrypted, std::string_view passphrase_key,
                                             std::string_view salt) {
  if (new_password.empty()) return std::nullopt;
  if (!encrypted) return std::string(new_password);
  // Pass phrases get a reversible encoding rather than a hash, since one-time passwords are
  // computed from them.
  if (type != PasswordType::kRegular) return EncodePassphrase(new_password, passphrase_key);
  // The salt's form picks the hash: a libcrypt setting, or else DES.
  if (IsLibcryptHash(salt)) return LibcryptHash(new_password, salt);
  return DesCrypt(new_password, salt);
}

std::string NewPasswordSalt(bool yescrypt) {
  if (yescrypt) {
    // When no yescrypt setting can be made, a DES salt is used instead.
    if (std::optional<std::string> setting = NewYescryptSetting()) return *setting;
  }
  return NewCryptSalt();
}

std::string OtpPhraseFromStored(std::optional<std::string_view> stored, bool encrypted,
                                std::string_view passphrase_key) {
  if (!stored) return {};
  // Longer stored values are cut to kPassphraseReadLimit characters before decoding.
  const std::string_view read = stored->substr(0, kPassphraseReadLimit);
  return encrypted ? DecodePassphrase(read, passphrase_key) : std::string(read);
}

}  // namespace tovrik
