// The password answers of the account store that depend only on what is
// passed in: the stored `Password` value (nullopt when the lookup found none),
// the password given, and the `EncryptPasswords` setting with the pass-phrase
// key. Reading and writing the configuration stays with the store.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "accounts/otp.h"

namespace tovrik {

enum class PasswordType { kRegular = 0, kOtpMd4 = 4, kOtpMd5 = 5 };

// The `PasswordType` key: "OTP S/KEY MD4" or "OTP S/KEY MD5" in any case;
// anything else, including an unset key, is a regular password.
PasswordType ParsePasswordType(std::string_view value);
std::optional<OtpHash> OtpHashOf(PasswordType type);

// The anonymous password rule, when the `CheckAnonPass` setting asks for it:
// at least 8 characters, a "@" somewhere after the first character and a ".".
bool CheckAnonPass(std::string_view password);

// Login with a regular password. An unset password never matches; a set but
// empty one accepts anything. With `encrypted` the stored value is a crypt(3)
// result and its first two characters are the salt, or, when it starts with
// "$", a libcrypt hash (yescrypt, SHA-512, ...) checked with crypt_r.
bool CheckRegularPassword(std::optional<std::string_view> stored, std::string_view given,
                          bool encrypted);

// Whether `given` is the account's current password or pass phrase (the old
// password of SITE PSWD). Unlike the login check, an empty stored password
// only matches an empty one.
bool VerifyCurrentPassword(PasswordType type, std::optional<std::string_view> stored,
                           std::string_view given, bool encrypted, std::string_view passphrase_key);

// The `Password` value to store for a new password: crypt under `salt` (two
// lower-case letters, or a libcrypt setting starting with "$"; see
// NewPasswordSalt) or the encoded pass phrase when `encrypted`, else the
// text itself. Nullopt for an empty password, which is
// never stored. A changed pass phrase also needs `SKEYValues` deleted.
std::optional<std::string> StoredPasswordFor(PasswordType type, std::string_view new_password,
                                             bool encrypted, std::string_view passphrase_key,
                                             std::string_view salt);

// The salt for StoredPasswordFor as GLOBAL PasswordHash asks: a yescrypt
// setting, else (or when libcrypt cannot make one) two letters for DES.
std::string NewPasswordSalt(bool yescrypt);

// Only this much of a stored pass phrase is read.
inline constexpr size_t kPassphraseReadLimit = 249;

// The pass phrase of a one-time-password account from its stored value;
// empty when there is none.
std::string OtpPhraseFromStored(std::optional<std::string_view> stored, bool encrypted,
                                std::string_view passphrase_key);

}  // namespace tovrik
