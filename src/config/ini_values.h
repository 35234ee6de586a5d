// How values in the configuration file are read: true and false words,
// integers in the manner of "%d" and "%u" (util/number_scan.h), and readers
// that combine an INI read with those rules. Pure functions, except the readers, which follow
// the thread rules of IniFile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "config/ini_file.h"
#include "util/number_scan.h"

namespace tovrik {

// Booleans and numbers are read with room for this many characters less one.
constexpr size_t kValueReadSize = 24;

// "TRUE", "YES", "1" in any letter case, and "ON" when `on_is_true`.
bool IsTrueWord(std::string_view text, bool on_is_true);
// "FALSE", "NO", "0", "OFF" in any letter case.
bool IsFalseWord(std::string_view text);

// Which words a boolean key accepts.
enum class BoolRule {
  // True only for TRUE, YES, 1. With a true default, only a false word
  // (OFF included) turns it off.
  kStrict,
  // True also for ON; with a true default, only a false word turns it off.
  kWithOn,
  // True for TRUE, YES, 1, ON and false for any other text present in the
  // file, even when the default is true (the log switches).
  kTrueWordsOnly,
};

// `text` is the value read (the default text when the key is missing).
bool ParseBool(std::string_view text, bool def, BoolRule rule);
// 1 for a true word (ON included), 0 for a false word, -1 for anything else.
int ParseTriState(std::string_view text);

// Reads `key` of `section` with the default text "TRUE" or "FALSE".
bool ReadBool(IniFile& file, std::string_view section, std::string_view key, bool def,
              BoolRule rule);
// Reads `key` of `section`; `def` when it is missing or does not parse.
int32_t ReadInt(IniFile& file, std::string_view section, std::string_view key, int32_t def);

}  // namespace tovrik
