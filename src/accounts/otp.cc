/*
 * Computes RFC 2289 one-time-password values and converts them between text forms. A 16-byte MD4
 * or MD5 digest is folded to 8 bytes by XORing its halves. OtpInitialHash does this over the
 * lower-cased seed plus phrase, and OtpStep does it over the previous value. For the six-word
 * form, the value is read as a big-endian 64-bit number and cut into 11-bit dictionary indices,
 * with a 2-bit checksum filling out the last word. NewSeed reuses the MD5 step to mix the clock
 * into a seed.
 */
#include "accounts/otp.h"

#include <algorithm>
#include <bit>
#include <cstdio>

#include "accounts/hex_text.h"
#include "accounts/md4.h"
#include "accounts/md5.h"
#include "accounts/otp_words.h"
#include "util/ascii_case.h"

namespace tovrik {

namespace {

constexpr int kWordBits = 11;
constexpr size_t kWordsLookedAt = 64;  // characters of a response read as words

OtpValue Fold(const Digest128& digest) {
  OtpValue out;
  for (size_t i = 0; i < out.size(); ++i) out[i] = digest[i] ^ digest[i + 8];
  return out;
}

Digest128 Digest(OtpHash hash, std::string_view bytes) {
  return hash == OtpHash::kMd4 ? Md4Digest(bytes) : Md5Digest(bytes);
}

std::string_view AsBytes(const OtpValue& value) {
  return {reinterpret_cast<const char*>(value.data()), value.size()};
}

uint64_t ToU64(const OtpValue& value) {
  uint64_t v = 0;
  for (uint8_t b : value) v = (v << 8) | b;
  return v;
}

OtpValue FromU64(uint64_t v) {
  OtpValue value;
  for (int i = 7; i >= 0; --i, v >>= 8) value[i] = static_cast<uint8_t>(v);
  return value;
}

// The sum of the 32 two-bit groups, modulo 4.
unsigned Checksum(uint64_t v) {
  // For v = 0b1110 the groups are 10 and 11, summing to 5. The even-bit popcount is 1 and the
  // odd-bit popcount 2, so 1 + 2*2 = 5, and 5 & 3 = 1.
  return (std::popcount(v & 0x5555555555555555) + 2 * std::popcount(v & 0xaaaaaaaaaaaaaaaa)) & 3;
}

// A character inside a word as the dictionary spells it; 0 ends the word.
char WordChar(char c) {
  if (IsAsciiLetter(c)) return AsciiToUpper(c);
  static constexpr std::string_view kDigits = "105", kLetters = "LOS";
  const size_t i = kDigits.find(c);
  // So R0T reads as ROT; any other non-letter, a blank for instance, ends the word.
  return i == std::string_view::npos ? 0 : kLetters[i];
}

// The dictionary number of the next word from `*pos`, or -1.
int NextWord(std::string_view text, size_t* pos) {
  size_t i = *pos;
  while (i < text.size() && !IsAsciiLetter(text[i])) ++i;
  char word[4];
  size_t length = 0;
  for (char c; i < text.size() && (c = WordChar(text[i])) != 0; ++i) {
    // A fifth character makes the word too long for the dictionary, so the read fails rather than
    // cutting it.
    if (length == sizeof word) return -1;
    word[length++] = c;
  }
  *pos = i;
  return FindOtpWord({word, length});
}

uint32_t LoadLe32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

bool OtpInitialHash(OtpHash hash, std::string_view seed, std::string_view phrase, OtpValue* out) {
  if (seed.empty() || seed.size() > kOtpMaxSeedLength) return false;
  if (seed.find_first_of(" \t") != std::string_view::npos) return false;
  std::string text(seed);
  std::ranges::transform(text, text.begin(), AsciiToLower);
  text += phrase;
  *out = Fold(Digest(hash, text));
  return true;
}

OtpValue OtpStep(const OtpValue& value, OtpHash hash) {
  return Fold(Digest(hash, AsBytes(value)));
}

OtpValue OtpSteps(OtpValue value, OtpHash hash, unsigned count) {
  for (unsigned i = 0; i < count; ++i) value = OtpStep(value, hash);
  return value;
}

std::string OtpToHex(const OtpValue& value) {
  return ToUpperHex(AsBytes(value));
}

bool OtpFromHex(std::string_view text, OtpValue* out) {
  const std::string bytes = HexDigitsToBytes(text);
  if (bytes.size() != out->size()) return false;
  std::copy(bytes.begin(), bytes.end(), out->begin());
  return true;
}

std::string OtpToWords(const OtpValue& value) {
  const uint64_t v = ToU64(value);
  std::string out;
  for (int i = 0; i < 5; ++i) {
    // Word i takes the 11 bits starting at bit 53 - 11i, so the five words cover bits 63 down to
    // 9.
    out += OtpWord((v >> (64 - kWordBits * (i + 1))) & 0x7ff);
    out += ' ';
  }
  // The remaining 9 low bits, shifted up by two, leave room for the checksum in the sixth word's
  // 11 bits.
  out += OtpWord(((v & 0x1ff) << 2) | Checksum(v));
  return out;
}

bool OtpFromWords(std::string_view text, OtpValue* out) {
  text = text.substr(0, kWordsLookedAt);
  uint64_t v = 0;
  size_t pos = 0;
  for (int i = 0; i < 5; ++i) {
    const int word = NextWord(text, &pos);
    if (word < 0) return false;
    v = (v << kWordBits) | static_cast<unsigned>(word);
  }
  const int last = NextWord(text, &pos);
  if (last < 0) return false;
  // The sixth word carries 9 value bits and 2 checksum bits, so 5*11 + 9 = 64.
  v = (v << 9) | (static_cast<unsigned>(last) >> 2);
  if (Checksum(v) != (static_cast<unsigned>(last) & 3)) return false;
  *out = FromU64(v);
  return true;
}

bool DecodeOtpResponse(std::string_view response, OtpValue* out) {
  return OtpFromWords(response, out) || OtpFromHex(response, out);
}

// The time goes in twice as two little-endian 32-bit words; ten MD5 steps
// mix it, the first word picks a four-letter word and the second three digits.
std::string NewSeed(std::time_t now, std::string_view differ_from) {
  const auto t = static_cast<uint32_t>(now);
  OtpValue bytes;
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(t >> (8 * (i % 4)));
  for (;;) {
    bytes = OtpSteps(bytes, OtpHash::kMd5, 10);
    const uint32_t first = LoadLe32(bytes.data()), second = LoadLe32(bytes.data() + 4);
    const std::string_view word =
        OtpWord(kOtpShortWordCount + first % (kOtpWordCount - kOtpShortWordCount));
    char seed[8];
    // Four letters, three digits and the terminator fill the 8 bytes exactly; second = 1042 gives
    // the digits 042.
    std::snprintf(seed, sizeof seed, "%.4s%03u", word.data(), second % 1000);
    std::transform(seed, seed + 4, seed, AsciiToLower);
    // On a clash with differ_from, another ten steps run from the current bytes, so each pass of
    // the loop yields a new candidate.
    if (!EqualsIgnoringCase(seed, differ_from)) return seed;
  }
}

}  // namespace tovrik
