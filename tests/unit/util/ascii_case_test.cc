#include "util/ascii_case.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace tovrik {
namespace {

// The test process keeps the "C" locale, so the C library is the oracle;
// bytes above 127 must come back unchanged whatever their sign as a char.
TEST(AsciiCaseTest, OnlyAsciiLettersChange) {
  for (int i = 0; i < 256; ++i) {
    const char c = static_cast<char>(i);
    SCOPED_TRACE(i);
    EXPECT_EQ(IsAsciiLetter(c), std::isalpha(i) != 0);
    EXPECT_EQ(AsciiToLower(c), static_cast<char>(std::tolower(i)));
    EXPECT_EQ(AsciiToUpper(c), static_cast<char>(std::toupper(i)));
  }
  const std::string mixed = "Path\\To/\xC4ne-1_Z@[`{";
  EXPECT_EQ(FoldCase(mixed), "path\\to/\xC4ne-1_z@[`{");
  EXPECT_EQ(UpperCase(mixed), "PATH\\TO/\xC4NE-1_Z@[`{");
}

TEST(AsciiCaseTest, ComparisonsIgnoreOnlyLetterCase) {
  const struct {
    const char* a;
    const char* b;
    bool equal;
    bool a_starts_with_b;
  } cases[] = {
      {"ANONYMOUS", "anonymous", true, true},
      {"Dayly", "DAYLY", true, true},
      {"C:\\FTP\\pub", "c:\\ftp", false, true},
      {"abc", "abcd", false, false},
      {"", "", true, true},
      {"x", "", false, true},
      // "@" and "`" sit next to the letters: no case of each other.
      {"@", "`", false, false},
      {"[", "{", false, false},
      {"\xC4", "\xE4", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(EqualsIgnoringCase(c.a, c.b), c.equal);
    EXPECT_EQ(EqualsIgnoringCase(c.b, c.a), c.equal);
    EXPECT_EQ(StartsWithIgnoringCase(c.a, c.b), c.a_starts_with_b);
  }
}

// Directory searches list names in this order: letters folded to lower case
// (so "_" sorts before every letter), bytes above 127 after ASCII, a prefix
// before what continues it, and names that differ only in case by their
// bytes, so the order is total.
TEST(AsciiCaseTest, LessSortsIgnoringCaseThenByBytes) {
  std::vector<std::string> names = {"b", "\xE9t\xE9", "B", "a_", "A", "ab", "Ab", "_", "a", "Z"};
  std::sort(names.begin(), names.end(), LessIgnoringCase);
  const std::vector<std::string> expected = {"_",  "A", "a", "a_", "Ab",
                                             "ab", "B", "b", "Z",  "\xE9t\xE9"};
  EXPECT_EQ(names, expected);
  for (const auto& a : names)
    for (const auto& b : names)
      EXPECT_FALSE(LessIgnoringCase(a, b) && LessIgnoringCase(b, a)) << a << " " << b;
}

}  // namespace
}  // namespace tovrik
