/*
 * Tests MatchMask, the wildcard matcher. In the cases shown, "*" commits to the first place where
 * the text after it occurs and never backtracks, "?" takes exactly one character but never a
 * leading dot, letters compare without case, and the whole name must be used up. Each TEST feeds a
 * table through ExpectCases. The last test checks that a long run of stars finishes on a long
 * name.
 */
#include "util/match_mask.h"

#include <gtest/gtest.h>

#include <string>

namespace tovrik {
namespace {

struct MaskCase {
  const char* name;
  const char* mask;
  bool matches;
};

// Both strings are printed on failure because the rows carry no trace of their own.
void ExpectCases(std::initializer_list<MaskCase> cases) {
  for (const MaskCase& c : cases) {
    EXPECT_EQ(MatchMask(c.name, c.mask), c.matches)
        << "name \"" << c.name << "\" mask \"" << c.mask << "\"";
  }
}

TEST(MatchMaskTest, MatchAllMasks) {
  ExpectCases({
      {"readme", "*.*", true},
      {"a.b.c", "*.*", true},
      {"", "*.*", true},
      {"", "*", true},
      {".profile", "*", true},
      {"readme", "*.*.*", false},
  });
}

// Worked case: for "abcabc" with "*c", the star stops before the first "c". That leaves "cabc"
// against "c", which fails because nothing is retried.
TEST(MatchMaskTest, StarCommitsToFirstOccurrenceWithoutBacktracking) {
  ExpectCases({
      {"a.b.txt", "*.txt", false},
      {"b.txt", "*.txt", true},
      {"file.tar.gz", "*.gz", false},
      {"file.tar.gz", "*.tar.gz", true},
      {"abcabc", "*c", false},
      {"abc", "*c", true},
      {"abc", "*x", false},
      {"xaxb", "*a*b", true},
      {".profile", "*profile", true},
  });
}

TEST(MatchMaskTest, StarAtEndTakesTheRestEvenWhenEmpty) {
  ExpectCases({
      {"abcdef", "abc*", true},
      {"abc", "abc*", true},
      {"ab", "abc*", false},
      {"", "a*", false},
  });
}

TEST(MatchMaskTest, QuestionMarkNeverTakesALeadingDot) {
  ExpectCases({
      {".profile", "?profile", false},
      {"xprofile", "?profile", true},
      {"a.b", "a?b", true},
      {"", "?", false},
      {"a", "??", false},
      {"ab", "??", true},
  });
}

TEST(MatchMaskTest, LettersCompareWithoutCase) {
  ExpectCases({
      {"README.TXT", "*.txt", true},
      {"Readme", "rEADME", true},
      {"DATA.TXT", "data.*", true},
      {"aXb", "a*x*", true},
      {"a_b", "a?B", true},
      {"[", "{", false},
  });
}

TEST(MatchMaskTest, WholeNameMustBeConsumed) {
  ExpectCases({
      {"abc", "abc", true},
      {"abcd", "abc", false},
      {"abc", "abcd", false},
      {"", "", true},
      {"a", "", false},
  });
}

// A run of wildcards is its "?"s plus one "*": a literal "?" or "*" is never
// searched for in the name.
TEST(MatchMaskTest, WildcardRunsCollapse) {
  // "*?x" on "x" fails because the "?" still needs one character before "x". ".x" with "*?" fails
  // because that character would be the leading dot.
  ExpectCases({
      {"anything", "**", true},
      {"ab", "a**b", true},
      {"ab", "a*?", true},
      {"a", "a*?", false},
      {"abx", "*?x", true},
      {"x", "*?x", false},
      {".x", "*?", false},
  });
}

// A matcher that backtracks takes exponential time on this pair.
TEST(MatchMaskTest, ManyStarsRunInLinearTime) {
  const std::string name(20000, 'a');
  std::string mask;
  for (int i = 0; i < 60; ++i) mask += "*a";
  EXPECT_FALSE(MatchMask(name, mask + "b"));
  EXPECT_FALSE(MatchMask(name, mask));  // the last "a" is followed by more name
  EXPECT_TRUE(MatchMask(name, mask + "*"));
}

}  // namespace
}  // namespace tovrik
