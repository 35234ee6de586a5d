/*
 * Checks how a listing option string becomes layout, width, ignore patterns, recursion and
 * sorting, and how the same string is reduced to a normalised key. Each test feeds strings to
 * ParseListingOptions or NormalizeListingOptions and compares the resulting fields or key against
 * a table of cases.
 */
#include "listing/listing_options.h"

#include <gtest/gtest.h>

namespace tovrik {
namespace {

TEST(ListingOptionsTest, LayoutPrecedenceIgnoresLetterOrder) {
  struct Case {
    const char* text;
    ListLayout layout;
  };
  // Whatever order the letters are written in, the cases rank m over x, x over C, C over both f
  // and l, and f and 1 over l. Dashes, blanks and tabs are skipped, unknown letters change
  // nothing, and o counts as long.
  const Case cases[] = {
      {"", ListLayout::kOnePerLine},    {"-l", ListLayout::kLong},
      {"o", ListLayout::kLong},         {"-lf", ListLayout::kOnePerLine},
      {"-Cl", ListLayout::kColumns},    {"-lC", ListLayout::kColumns},
      {"-xC", ListLayout::kAcross},     {"-mx", ListLayout::kCommas},
      {"-1l", ListLayout::kOnePerLine}, {"-Cf", ListLayout::kColumns},
      {"- l\t-\t", ListLayout::kLong},  {"-zZ9", ListLayout::kOnePerLine},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseListingOptions(c.text).layout, c.layout) << c.text;
}

TEST(ListingOptionsTest, ValuesOfIAndW) {
  struct Case {
    const char* text;
    int width;
    std::vector<std::string> ignore;
  };
  // Width falls back to 80 for zero, negative or non-numeric values, takes the leading digits of
  // "40x", and the last -w wins. Each -I adds a pattern: quotes allow blanks, an unterminated
  // quote runs to the end, and an empty -I adds nothing. -B adds the two backup patterns.
  const Case cases[] = {
      {"w:40", 40, {}},
      {"-w:0", 80, {}},
      {"-w:abc", 80, {}},
      {"-w:-5", 80, {}},
      {"-w:40x", 40, {}},
      {"-w:40 -w:60", 60, {}},
      {"-I:*.tmp -I:\"a b\"", 80, {"*.tmp", "a b"}},
      {"-I:\"unterminated", 80, {"unterminated"}},
      {"-B", 80, {"*~", ".*~"}},
      {"-I:x -B", 80, {"*~", ".*~", "x"}},
      {"-I:", 80, {}},
  };
  for (const Case& c : cases) {
    ListingOptions o = ParseListingOptions(c.text);
    EXPECT_EQ(o.width, c.width) << c.text;
    EXPECT_EQ(o.ignore, c.ignore) << c.text;
  }
  // A 150-character pattern is kept as its first 99 characters.
  EXPECT_EQ(ParseListingOptions("-I:" + std::string(150, 'x')).ignore.at(0).size(), 99u);
}

TEST(ListingOptionsTest, ValueDoesNotLeakLetters) {
  // "R" and "l" inside a value are no options.
  ListingOptions o = ParseListingOptions("-I:Rl*");
  EXPECT_FALSE(o.recursive);
  EXPECT_EQ(o.layout, ListLayout::kOnePerLine);
  EXPECT_TRUE(ParseListingOptions("-l:foo").layout == ListLayout::kLong);
}

TEST(ListingOptionsTest, FTurnsOffSortingBlocksAndLongLayout) {
  ListingOptions o = ParseListingOptions("-lsf");
  EXPECT_EQ(o.sort, ListSort::kNone);
  EXPECT_TRUE(o.all);
  EXPECT_FALSE(o.blocks);
  EXPECT_EQ(o.layout, ListLayout::kOnePerLine);
}

TEST(ListingOptionsTest, NormalisedKeys) {
  struct Case {
    const char* text;
    const char* key;
  };
  // Letters are sorted by byte with duplicates kept. Each value then follows as a blank, its
  // letter, its length and the text as written, so "04" stays "04". A key without letters
  // therefore starts with a blank.
  const Case cases[] = {
      {"-la", "al"},
      {"-al", "al"},
      {"la", "al"},
      {"-l -a", "al"},
      {"", ""},
      {"-lal", "all"},
      {"-Rla", "Ral"},  // upper case sorts first
      {"-l -w:40", "l w2:40"},
      {"-w:04 -l", "l w2:04"},
      {"-I:\"a b\" -I:c", " I3:a b I1:c"},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizeListingOptions(c.text), c.key) << c.text;
  // The length prefix keeps a quoted value that looks like another option apart from that option
  // itself.
  EXPECT_NE(NormalizeListingOptions("-I:\"a w1:4\""), NormalizeListingOptions("-I:a -w:4"));
}

TEST(ListingOptionsTest, RecursionSeenOnlyAmongLetters) {
  EXPECT_TRUE(NormalizedOptionsRecursive(NormalizeListingOptions("-lR")));
  EXPECT_FALSE(NormalizedOptionsRecursive(NormalizeListingOptions("-l")));
  EXPECT_FALSE(NormalizedOptionsRecursive(NormalizeListingOptions("-l -I:R*")));
}

}  // namespace
}  // namespace tovrik
