// The traditional DES-based crypt(3): a 2-character salt followed by 11
// characters of "./0-9A-Za-z", 25 DES encryptions of a zero block under a key
// made of the first 8 password characters, 7 bits of each.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovrik {

// The 64 characters of salts and results, in value order.
inline constexpr std::string_view kCryptAlphabet =
    "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
inline constexpr size_t kCryptLength = 13;

// The 13-character crypt of `password` under the first two characters of
// `salt`. The password ends at its 8th character or at a zero byte; the top
// bit of every character is lost, as in the classic key setup. Fails (no
// value) when the salt has fewer than two characters or one outside
// kCryptAlphabet, as the C library's crypt() does.
std::optional<std::string> DesCrypt(std::string_view password, std::string_view salt);

// A salt of two lower-case letters taken from a 32-bit random number.
std::string CryptSaltFrom(uint32_t random);
// A salt of two lower-case letters from the process's random source.
std::string NewCryptSalt();

}  // namespace tovrik
