// The console's credentials: the operator password, stored only as a
// yescrypt hash made by libcrypt ("$y$..."), and random tokens (the start-up
// token, session cookies, CSRF tokens) from the kernel's random source.
//
// Pure functions; any thread (crypt_r with a buffer per call).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tovrik {

// A yescrypt hash of `password` with a fresh salt; none when libcrypt fails
// or the password is empty or holds a NUL character.
std::optional<std::string> HashConsolePassword(std::string_view password);

// Whether `password` matches `hash` (a hash of HashConsolePassword). Always
// false for anything that is not a yescrypt hash.
bool VerifyConsolePassword(std::string_view password, std::string_view hash);

// Whether `text` has the form of a yescrypt hash ("$y$").
bool IsConsolePasswordHash(std::string_view text);

// `bytes` random bytes as lower-case hex (2 * bytes characters).
std::string RandomHex(size_t bytes);

// Compares in a time that depends only on the lengths.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

}  // namespace tovrik
