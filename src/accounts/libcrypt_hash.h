// Stored passwords in the C library's modular crypt format ("$id$..."):
// yescrypt ("$y$"), SHA-512 ("$6$") and whatever else libcrypt knows, so
// that hashes made by mkpasswd or "openssl passwd -6" can be pasted into
// the configuration file. New passwords are stored this way (yescrypt)
// when the GLOBAL key PasswordHash says YESCRYPT.
//
// Pure functions; any thread (crypt_r with a buffer per call).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tovrik {

// Whether a stored password is a libcrypt hash: it starts with "$".
bool IsLibcryptHash(std::string_view stored);

// Whether `given` hashes to `stored` under libcrypt; false for a hash
// libcrypt cannot use and for a password holding a NUL character.
bool MatchesLibcryptHash(std::string_view given, std::string_view stored);

// A fresh yescrypt setting ("$y$j9T$<salt>") to hash a new password with;
// none when libcrypt cannot make one.
std::optional<std::string> NewYescryptSetting();

// crypt_r of `password` under `setting` (a setting or a whole hash); none
// on failure.
std::optional<std::string> LibcryptHash(std::string_view password, std::string_view setting);

}  // namespace tovrik
