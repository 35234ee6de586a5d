#include "config/ini_values.h"

#include <array>

#include "config/ini_text.h"

namespace tovrik {

namespace {

constexpr std::array<std::string_view, 3> kTrueWords = {"TRUE", "YES", "1"};
constexpr std::array<std::string_view, 4> kFalseWords = {"FALSE", "NO", "0", "OFF"};

template <size_t N>
bool IsOneOf(std::string_view text, const std::array<std::string_view, N>& words) {
  for (std::string_view word : words)
    if (EqualsIgnoreCase(text, word)) return true;
  return false;
}

bool IsSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// Digits after the optional sign; nothing when there is none. A magnitude
// beyond `limit` gives nothing, or `limit` itself when `clamp`.
std::optional<uint64_t> ScanMagnitude(std::string_view text, uint64_t limit, bool clamp = false) {
  uint64_t value = 0;
  size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + static_cast<uint64_t>(text[i] - '0');
    if (value <= limit) continue;
    if (!clamp) return std::nullopt;
    value = limit;
  }
  if (i == 0) return std::nullopt;
  return value;
}

std::string_view SkipSpace(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  return text;
}

// A "%d" number; with `clamp` one beyond the range of int32_t counts as the
// nearest limit, else as nothing.
std::optional<int32_t> ScanInt32(std::string_view text, bool clamp) {
  text = SkipSpace(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const uint64_t limit = negative ? uint64_t{INT32_MAX} + 1 : uint64_t{INT32_MAX};
  std::optional<uint64_t> magnitude = ScanMagnitude(text, limit, clamp);
  if (!magnitude) return std::nullopt;
  int64_t value = static_cast<int64_t>(*magnitude);
  return static_cast<int32_t>(negative ? -value : value);
}

}  // namespace

bool IsTrueWord(std::string_view text, bool on_is_true) {
  return IsOneOf(text, kTrueWords) || (on_is_true && EqualsIgnoreCase(text, "ON"));
}

bool IsFalseWord(std::string_view text) {
  return IsOneOf(text, kFalseWords);
}

bool ParseBool(std::string_view text, bool def, BoolRule rule) {
  if (rule == BoolRule::kTrueWordsOnly) return IsTrueWord(text, true);
  if (def) return !IsFalseWord(text);
  return IsTrueWord(text, rule == BoolRule::kWithOn);
}

int ParseTriState(std::string_view text) {
  if (IsTrueWord(text, true)) return 1;
  if (IsFalseWord(text)) return 0;
  return -1;
}

std::optional<int32_t> ParseInt(std::string_view text) {
  return ScanInt32(text, false);
}

std::optional<int32_t> ParseClampedInt(std::string_view text) {
  return ScanInt32(text, true);
}

std::optional<uint32_t> ParseUnsigned(std::string_view text) {
  text = SkipSpace(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::optional<uint64_t> magnitude = ScanMagnitude(text, UINT32_MAX);
  if (!magnitude) return std::nullopt;
  return static_cast<uint32_t>(*magnitude);
}

bool ReadBool(IniFile& file, std::string_view section, std::string_view key, bool def,
              BoolRule rule) {
  std::string text = file.ReadString(section, key, def ? "TRUE" : "FALSE", kValueReadSize);
  return ParseBool(text, def, rule);
}

int32_t ReadInt(IniFile& file, std::string_view section, std::string_view key, int32_t def) {
  std::string text = file.ReadString(section, key, "", kValueReadSize);
  return ParseInt(text).value_or(def);
}

}  // namespace tovrik
