/*
 * Turns configuration text into booleans, tri-states and integers. The word tables are matched
 * ignoring letter case, and ParseBool lets the rule and the default decide which table settles the
 * result. ReadBool and ReadInt first fetch the raw text from the IniFile, capped by
 * kValueReadSize, and then parse it.
 */
#include "config/ini_values.h"

#include <array>

#include "util/ascii_case.h"

namespace tovrik {

namespace {

constexpr std::array<std::string_view, 3> kTrueWords = {"TRUE", "YES", "1"};
// OFF is only in the false table, and ON is true only through on_is_true. So with kStrict and a
// false default, "ON" reads as false.
constexpr std::array<std::string_view, 4> kFalseWords = {"FALSE", "NO", "0", "OFF"};

template <size_t N>
bool IsOneOf(std::string_view text, const std::array<std::string_view, N>& words) {
  for (std::string_view word : words)
    if (EqualsIgnoringCase(text, word)) return true;
  return false;
}

}  // namespace

bool IsTrueWord(std::string_view text, bool on_is_true) {
  return IsOneOf(text, kTrueWords) || (on_is_true && EqualsIgnoringCase(text, "ON"));
}

bool IsFalseWord(std::string_view text) {
  return IsOneOf(text, kFalseWords);
}

bool ParseBool(std::string_view text, bool def, BoolRule rule) {
  if (rule == BoolRule::kTrueWordsOnly) return IsTrueWord(text, true);
  // With a true default, only a recognised false word turns the value off, so unknown text such as
  // "maybe" stays true.
  if (def) return !IsFalseWord(text);
  return IsTrueWord(text, rule == BoolRule::kWithOn);
}

int ParseTriState(std::string_view text) {
  if (IsTrueWord(text, true)) return 1;
  if (IsFalseWord(text)) return 0;
  return -1;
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
