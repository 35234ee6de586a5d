/*
 * Tests the printf-style text formatter. ParseConversions splits a format into its conversions,
 * each with a kind and a length modifier; a malformed or unsupported spec is reported as a final
 * kInvalid entry. FormatTextArgs fills those conversions from a list of FormatArg values. When any
 * argument's type or count does not fit, or a spec is invalid, it returns the format text
 * untouched rather than partly filled. FormatText is the variadic form of the same call.
 */
#include "log/text_format.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tovrik {
namespace {

// The cases expect "%%" to be literal text with no conversion. An unsupported or unfinished spec
// comes last as kInvalid, holding the text read so far, and nothing after it is scanned: "%Name
// from %IP:" yields only "%N".
TEST(ParseConversionsTest, FindsConversionsInOrder) {
  struct Case {
    const char* text;
    std::vector<std::string> conversions;
    bool ends_invalid;
  };
  const Case kCases[] = {
      {"no conversions", {}, false},
      {"100%% sure", {}, false},
      {"(%06u) Connected to %s (Local address %s)", {"%06u", "%s", "%s"}, false},
      {" for user %s (%02d:%02d:%02d connected)", {"%s", "%02d", "%02d", "%02d"}, false},
      {"210 UTC%+ld", {"%+ld"}, false},
      {"%-8.3Lf|%#x|% d|%hhu|%zu|%p|%c",
       {"%-8.3Lf", "%#x", "% d", "%hhu", "%zu", "%p", "%c"},
       false},
      // Variables expanded elsewhere are not printf conversions.
      {"211-Status for user %Name from %IP:", {"%N"}, true},
      {"    Stored %fup files, %bup Kbytes", {"%f", "%b"}, true},
      {"%*d", {"%*"}, true},
      {"%n", {"%n"}, true},
      {"%I64d", {"%I"}, true},
      {"%ls", {"%ls"}, true},
      {"%hf", {"%hf"}, true},
      {"trailing %", {"%"}, true},
      {"%5.", {"%5."}, true},
  };
  for (const Case& c : kCases) {
    const std::vector<Conversion> found = ParseConversions(c.text);
    std::vector<std::string> texts;
    for (const Conversion& conversion : found) texts.emplace_back(conversion.text);
    EXPECT_EQ(texts, c.conversions) << c.text;
    // An empty result counts as not invalid, so a format without conversions never ends invalid.
    const bool ends_invalid = !found.empty() && found.back().kind == ConversionKind::kInvalid;
    EXPECT_EQ(ends_invalid, c.ends_invalid) << c.text;
  }
}

// The length is the modifier alone, without flags, width or precision: "%.0lf" gives kFloating
// with "l". Upper-case "%X" is unsigned like "%x".
TEST(ParseConversionsTest, ClassifiesConversions) {
  struct Case {
    const char* text;
    ConversionKind kind;
    const char* length;
  };
  const Case kCases[] = {
      {"%d", ConversionKind::kSigned, ""},       {"%ld", ConversionKind::kSigned, "l"},
      {"%lld", ConversionKind::kSigned, "ll"},   {"%lu", ConversionKind::kUnsigned, "l"},
      {"%X", ConversionKind::kUnsigned, ""},     {"%c", ConversionKind::kChar, ""},
      {"%.0lf", ConversionKind::kFloating, "l"}, {"%s", ConversionKind::kString, ""},
      {"%p", ConversionKind::kPointer, ""},
  };
  for (const Case& c : kCases) {
    const std::vector<Conversion> found = ParseConversions(c.text);
    // ASSERT rather than EXPECT, so found[0] is never read from an empty result.
    ASSERT_EQ(found.size(), 1u) << c.text;
    EXPECT_EQ(found[0].kind, c.kind) << c.text;
    EXPECT_EQ(found[0].length, c.length) << c.text;
  }
}

struct FormatCase {
  const char* text;
  std::vector<FormatArg> args;
  std::string expected;
};

// Streams the format text on failure, so a broken row in a long table can be found.
void ExpectFormats(const std::vector<FormatCase>& cases) {
  for (const FormatCase& c : cases) {
    EXPECT_EQ(FormatTextArgs(c.text, c.args), c.expected) << c.text;
  }
}

// Each value is converted to the type its conversion reads before printing. "%hhu" with 300 gives
// 300 mod 256 = 44, "%u" with -1 gives 4294967295, and an int 7 under "%.0f" prints "7". A null
// const char* prints "(null)", and a 300-character string comes back whole.
TEST(FormatTextTest, ConvertsEachArgumentToTheTypeItsConversionReads) {
  const std::string long_text(300, 'x');
  ExpectFormats({
      {"(%06u)", {7u}, "(000007)"},
      {"%lu bytes", {uint32_t{4000000000u}}, "4000000000 bytes"},
      {"%lu bytes", {uint64_t{10000000000u}}, "10000000000 bytes"},
      {"%ld", {int64_t{-5000000000}}, "-5000000000"},
      {"%ld", {-5}, "-5"},
      {"%u", {-1}, "4294967295"},
      {"%hhu", {300}, "44"},
      {"%zu", {size_t{10}}, "10"},
      {"%x|%X|%o", {255u, 255u, 8u}, "ff|FF|10"},
      {"UTC%+ld", {60}, "UTC+60"},
      {"%02d:%02d:%02d", {1, 2, 3}, "01:02:03"},
      {"drive %c:", {'C'}, "drive C:"},
      {"%.1f Kb/sec", {3.14159}, "3.1 Kb/sec"},
      {"%.0f", {7}, "7"},
      {"%.3Lf", {1.5}, "1.500"},
      {"%s|%s|%s", {std::string("std"), std::string_view("view"), "literal"}, "std|view|literal"},
      {"[%5s|%-5s]", {"ab", "cd"}, "[   ab|cd   ]"},
      {"%s", {static_cast<const char*>(nullptr)}, "(null)"},
      {"%s", {long_text}, long_text},
      {"100%% of %d", {5}, "100% of 5"},
      {"plain%%text", {}, "plain%text"},
  });
}

// Any mismatch leaves the whole format as written. This covers a string for "%d", a double for
// "%d", a string for "%c", an int for "%p", too few or too many arguments, and arguments with no
// conversion. It also covers an invalid spec such as "%Name", "%*d" or "%I64d", and a trailing
// lone "%".
TEST(FormatTextTest, LeavesTextUnfilledWhenArgumentsDoNotFit) {
  ExpectFormats({
      {"%s", {5}, "%s"},
      {"%d", {"five"}, "%d"},
      {"%d", {1.5}, "%d"},
      {"%c", {"C"}, "%c"},
      {"%p", {5}, "%p"},
      {"%d and %d", {1}, "%d and %d"},
      {"%d", {1, 2}, "%d"},
      {"%d", {}, "%d"},
      {"no conversion", {1}, "no conversion"},
      {"user %Name: %d", {1}, "user %Name: %d"},
      {"%*d", {3, 4}, "%*d"},
      {"%n", {static_cast<const void*>(nullptr)}, "%n"},
      {"%I64d", {1}, "%I64d"},
      {"50%", {1}, "50%"},
  });
}

// FormatText takes plain values, here a literal, a std::string and numbers, and each must reach
// the same conversion as a FormatArg would.
TEST(FormatTextTest, VariadicFormForwardsEveryArgument) {
  EXPECT_EQ(FormatText("%s - max. %u sockets", "Linux", 1024u), "Linux - max. 1024 sockets");
  const std::string name = "BOB";
  EXPECT_EQ(FormatText("user \"%s\" %d", name, 3), "user \"BOB\" 3");
}

}  // namespace
}  // namespace tovrik
