/*
 * Tests the free functions that turn INI text into values. Word tables for true, false and
 * tri-state are checked first, then ParseBool under each BoolRule with both defaults, then
 * ReadBool and ReadInt on a real file. ReadBool applies the same rules to stored text, and ReadInt
 * falls back to the default for non-numeric text as it does for a missing key.
 */
#include "config/ini_values.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "config/config_test_util.h"

namespace tovrik {
namespace {

using testing::TempDir;
using testing::WriteText;

// Expected answers for one text: IsTrueWord with ON refused and with ON allowed, IsFalseWord, and
// ParseTriState, which gives 1 for true, 0 for false and -1 for neither.
struct WordCase {
  const char* text;
  bool true_without_on;
  bool true_with_on;
  bool false_word;
  int tri_state;
};

// Matching ignores letter case but not extra characters, so "YESS" and "01" are neither true nor
// false. "ON" is true only when ON is allowed, while "Off" is always a false word.
TEST(IniValuesTest, TrueAndFalseWords) {
  const WordCase cases[] = {
      {"TRUE", true, true, false, 1},    {"true", true, true, false, 1},
      {"Yes", true, true, false, 1},     {"1", true, true, false, 1},
      {"ON", false, true, false, 1},     {"on", false, true, false, 1},
      {"FALSE", false, false, true, 0},  {"no", false, false, true, 0},
      {"0", false, false, true, 0},      {"Off", false, false, true, 0},
      {"", false, false, false, -1},     {"2", false, false, false, -1},
      {"YESS", false, false, false, -1}, {"01", false, false, false, -1},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsTrueWord(c.text, false), c.true_without_on);
    EXPECT_EQ(IsTrueWord(c.text, true), c.true_with_on);
    EXPECT_EQ(IsFalseWord(c.text), c.false_word);
    EXPECT_EQ(ParseTriState(c.text), c.tri_state);
  }
}

// rule picks the set of true words, def is the default, and text is the raw stored value.
struct BoolCase {
  BoolRule rule;
  bool def;
  const char* text;
  bool expected;
};

// With a false default the result is true only for a true word of the rule, so kStrict gives false
// for "ON". With a true default, kStrict keeps true for "ON" as well, because "ON" is not a false
// word either.
TEST(IniValuesTest, BooleanFamilies) {
  const BoolCase cases[] = {
      // The reload request: ON is not a true word here.
      {BoolRule::kStrict, false, "ON", false},
      {BoolRule::kStrict, false, "yes", true},
      {BoolRule::kStrict, false, "FALSE", false},
      // Most keys accept ON.
      {BoolRule::kWithOn, false, "on", true},
      {BoolRule::kWithOn, false, "maybe", false},
      {BoolRule::kWithOn, false, "", false},
      // A true default only yields to a false word.
      {BoolRule::kWithOn, true, "maybe", true},
      {BoolRule::kWithOn, true, "", true},
      {BoolRule::kWithOn, true, "oFF", false},
      {BoolRule::kWithOn, true, "0", false},
      {BoolRule::kStrict, true, "ON", true},
      {BoolRule::kStrict, true, "OFF", false},
      // Log switches: anything but a true word is off, whatever the default.
      {BoolRule::kTrueWordsOnly, true, "maybe", false},
      {BoolRule::kTrueWordsOnly, true, "ON", true},
      {BoolRule::kTrueWordsOnly, false, "TRUE", true},
  };
  for (const BoolCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " rule " + std::to_string(static_cast<int>(c.rule)) +
                 " default " + std::to_string(c.def));
    EXPECT_EQ(ParseBool(c.text, c.def, c.rule), c.expected);
  }
}

// LogGETs=bogus under kTrueWordsOnly gives false despite the true default, while the absent
// LogPUTs keeps its true default. Empty under kWithOn falls to the false default.
TEST(IniValuesTest, ReadBoolUsesDefaultOnlyForMissingKey) {
  TempDir dir;
  std::string path = dir.File("bool.ini");
  WriteText(path, "[GLOBAL]\nSecurity=whatever\nEmpty=\nAutoStart=ON\nLogGETs=bogus\n");
  IniFile file(path);
  EXPECT_TRUE(ReadBool(file, "GLOBAL", "Security", true, BoolRule::kWithOn));
  EXPECT_TRUE(ReadBool(file, "GLOBAL", "Missing", true, BoolRule::kWithOn));
  EXPECT_FALSE(ReadBool(file, "GLOBAL", "Missing", false, BoolRule::kWithOn));
  EXPECT_TRUE(ReadBool(file, "GLOBAL", "AutoStart", false, BoolRule::kWithOn));
  EXPECT_FALSE(ReadBool(file, "GLOBAL", "Empty", false, BoolRule::kWithOn));
  EXPECT_FALSE(ReadBool(file, "GLOBAL", "LogGETs", true, BoolRule::kTrueWordsOnly));
  EXPECT_TRUE(ReadBool(file, "GLOBAL", "LogPUTs", true, BoolRule::kTrueWordsOnly));
}

// "lots" is not a number, so it yields the default -1 just as the missing key yields 25.
TEST(IniValuesTest, ReadIntFallsBackToDefault) {
  TempDir dir;
  std::string path = dir.File("int.ini");
  WriteText(path, "[GLOBAL]\nSpeedLimit=5000\nMaxNrUsers=lots\n");
  IniFile file(path);
  EXPECT_EQ(ReadInt(file, "GLOBAL", "SpeedLimit", -1), 5000);
  EXPECT_EQ(ReadInt(file, "GLOBAL", "MaxNrUsers", -1), -1);
  EXPECT_EQ(ReadInt(file, "GLOBAL", "Missing", 25), 25);
}

}  // namespace
}  // namespace tovrik
