/*
 * Tests the decimal readers. ParseInt, ParseUnsigned and ParseInt64 refuse any value outside their
 * type, while ParseIntClamped holds it at INT32_MIN or INT32_MAX instead. The signed readers skip
 * leading C-locale white space, take one sign placed right before the digits, and stop at the
 * first non-digit, so trailing text is ignored. The Take forms advance a string_view only when
 * they read a number. ScanDigits reads a bare digit run that saturates at UINT64_MAX.
 */
#include "util/number_scan.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <optional>
#include <string>

namespace tovrik {
namespace {

// A lone "-" has no digit, so it is refused rather than read as zero.
TEST(NumberScanTest, IntegersReadLikeScanfDecimal) {
  const struct {
    const char* text;
    std::optional<int32_t> expected;
  } cases[] = {
      {"42", 42},
      {"  -7", -7},
      {"+3", 3},
      {"12abc", 12},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"abc", std::nullopt},
      {"-", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseInt(c.text), c.expected);
  }
}

// "%u" would read "-1" as 4294967295; a port of -1 must not become 65535.
TEST(NumberScanTest, UnsignedRefusesSignAndOverflow) {
  EXPECT_EQ(ParseUnsigned("21"), 21u);
  EXPECT_EQ(ParseUnsigned(" 4294967295"), 4294967295u);
  EXPECT_EQ(ParseUnsigned("4294967296"), std::nullopt);
  EXPECT_EQ(ParseUnsigned("-1"), std::nullopt);
  EXPECT_EQ(ParseUnsigned("x1"), std::nullopt);
}

TEST(NumberScanTest, Int64KeepsBothEndsOfItsRange) {
  const struct {
    const char* text;
    std::optional<int64_t> expected;
  } cases[] = {
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"18446744073709551616", std::nullopt},
      {"\t\n\v\f\r -12x", -12},
      {"-0", 0},
      {"+ 1", std::nullopt},
      {"--1", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseInt64(c.text), c.expected);
  }
}

// ParseIntClamped never refuses a number for its size: the IP masks compare
// parts of any length, and "99999999999" must not wrap to a small value.
TEST(NumberScanTest, ClampedReadHoldsAtTheEndsOfInt) {
  // In " -3." the dot ends the number, giving -3. "+" and "*" have no digit, so they give nullopt
  // rather than a clamped value.
  const struct {
    const char* text;
    std::optional<int> expected;
  } cases[] = {
      {"17", 17},
      {" -3.", -3},
      {"2147483647", INT32_MAX},
      {"2147483648", INT32_MAX},
      {"99999999999999999999999", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"-99999999999999999999999", INT32_MIN},
      {"-2147483649", INT32_MIN},
      {"18446744073709551617", INT32_MAX},  // wraps to 1 in 64 bits
      {"12abc", 12},
      {"+", std::nullopt},
      {"*", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseIntClamped(c.text), c.expected);
  }
}

// Worked trace: TakeInt skips the space and reads 12, leaving ",-3.x". Past the comma, TakeInt64
// reads -3 and leaves ".x". At "x" nothing is read and the view stays as it was. An out-of-range
// number also leaves the view untouched, leading spaces included.
TEST(NumberScanTest, TakeMovesPastTheNumberOnlyWhenItReadsOne) {
  std::string_view text = " 12,-3.x";
  EXPECT_EQ(TakeInt(&text), 12);
  EXPECT_EQ(text, ",-3.x");
  text.remove_prefix(1);
  EXPECT_EQ(TakeInt64(&text), -3);
  EXPECT_EQ(text, ".x");
  text.remove_prefix(1);
  EXPECT_EQ(TakeInt(&text), std::nullopt);
  EXPECT_EQ(text, "x");
  std::string_view too_big = "  2147483648,1";
  EXPECT_EQ(TakeInt(&too_big), std::nullopt);
  EXPECT_EQ(too_big, "  2147483648,1");
}

// The length counts every digit consumed, even past saturation, so it still marks the end of the
// run: 23 for the 23-digit row. "007x" gives 7 with length 3, because leading zeros are counted.
TEST(NumberScanTest, DigitRunsTakeNoSignOrSpaceAndSaturate) {
  const struct {
    const char* text;
    std::optional<uint64_t> value;
    size_t length;
  } cases[] = {
      {"0", 0, 1},
      {"007x", 7, 3},
      {"18446744073709551615", UINT64_MAX, 20},
      {"18446744073709551616", UINT64_MAX, 20},
      {"99999999999999999999999", UINT64_MAX, 23},
      {" 1", std::nullopt, 0},
      {"+1", std::nullopt, 0},
      {"", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<DigitRun> run = ScanDigits(c.text);
    ASSERT_EQ(run.has_value(), c.value.has_value());
    if (!run) continue;
    EXPECT_EQ(run->value, *c.value);
    EXPECT_EQ(run->length, c.length);
  }
}

// The test process keeps the "C" locale, so the C library is the oracle;
// every byte is tried, those above 127 included.
TEST(NumberScanTest, CharacterClassesAreTheCLocales) {
  for (int i = 0; i < 256; ++i) {
    const char c = static_cast<char>(i);
    SCOPED_TRACE(i);
    EXPECT_EQ(IsDigit(c), std::isdigit(i) != 0);
    EXPECT_EQ(IsSpace(c), std::isspace(i) != 0);
  }
}

}  // namespace
}  // namespace tovrik
