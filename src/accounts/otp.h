// RFC 2289 one-time passwords with MD4 or MD5: the initial hash of seed and
// pass phrase, the hash step, the six-word and hexadecimal forms of a 64-bit
// value and the seeds this server hands out.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace tovrik {

// The numbers are the ones shown in challenges ("otp-md4", "otp-md5").
enum class OtpHash : int { kMd4 = 4, kMd5 = 5 };

using OtpValue = std::array<uint8_t, 8>;

inline constexpr size_t kOtpMaxSeedLength = 16;

// Hashes the seed (1 to 16 characters, no blanks, upper-case letters taken as
// lower case) followed by the phrase and folds the digest to 64 bits. A seed
// that breaks the rule returns false and leaves `*out` untouched.
bool OtpInitialHash(OtpHash hash, std::string_view seed, std::string_view phrase, OtpValue* out);

// One step down the chain: hash the 8 bytes and fold.
OtpValue OtpStep(const OtpValue& value, OtpHash hash);
OtpValue OtpSteps(OtpValue value, OtpHash hash, unsigned count);

// 16 upper-case hex digits.
std::string OtpToHex(const OtpValue& value);
// Exactly 8 bytes of hex digits, read with HexDigitsToBytes' rules (blanks
// and other characters between digits are skipped).
bool OtpFromHex(std::string_view text, OtpValue* out);

// Six upper-case dictionary words separated by single blanks; the last two
// bits of the 66 are the checksum.
std::string OtpToWords(const OtpValue& value);
// Reads six words from the first 64 characters of `text`, ignoring case and
// reading the digits 1, 0 and 5 inside a word as L, O and S. Fails on too few
// words, a word of more than 4 letters, an unknown word or a wrong checksum.
bool OtpFromWords(std::string_view text, OtpValue* out);

// A client's one-time password: six words, or when that fails, hexadecimal.
bool DecodeOtpResponse(std::string_view response, OtpValue* out);

// A lower-case seed of a four-letter dictionary word and three digits, derived
// from `now` and different (ignoring case) from `differ_from`.
std::string NewSeed(std::time_t now, std::string_view differ_from);

}  // namespace tovrik
