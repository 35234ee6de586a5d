#include "util/trim.h"

#include <gtest/gtest.h>

#include <string>

namespace tovrik {
namespace {

TEST(TrimTest, BlanksAreSpacesAndTabsOnly) {
  const struct {
    const char* text;
    const char* trimmed;
  } cases[] = {
      {"  a b\t", "a b"},
      {"\t\tMain hall \t", "Main hall"},
      {"x", "x"},
      {"", ""},
      {" \t \t", ""},
      // Other white space is part of the value.
      {"\r\nvalue\r\n", "\r\nvalue\r\n"},
      {" \vv\f ", "\vv\f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TrimBlanks(c.text), c.trimmed);
  }
  EXPECT_TRUE(IsBlank(' '));
  EXPECT_TRUE(IsBlank('\t'));
  EXPECT_FALSE(IsBlank('\n'));
}

TEST(TrimTest, AnyCutsOnlyTheGivenCharacters) {
  EXPECT_EQ(TrimAny("  name\t ", " "), "name\t");
  EXPECT_EQ(TrimAny("..a.b..", "."), "a.b");
  EXPECT_EQ(TrimAny("    ", " "), "");
  EXPECT_EQ(TrimAny("abc", ""), "abc");
}

// The result is a view into the text: callers cut it further in place.
TEST(TrimTest, ResultViewsTheOriginalText) {
  const std::string text = "  inner  ";
  const std::string_view trimmed = TrimBlanks(text);
  EXPECT_EQ(trimmed.data(), text.data() + 2);
  EXPECT_EQ(trimmed.size(), 5u);
}

}  // namespace
}  // namespace tovrik
