/*
 * Checks that dotted IPv4 text and a 32-bit value convert both ways, with the first written number
 * kept in the most significant byte. ParseDottedAddress runs over one table twice: in its default
 * form and with OctetDigits::kAtMostThree, which differ only in how many digits each number may
 * have. Text from FormatDottedAddress is read back with the stricter form, so the formatted text
 * must meet the three-digit rule.
 */
#include "util/dotted_address.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tovrik {
namespace {

TEST(DottedAddressTest, ValueKeepsTheFirstNumberInTheTopByte) {
  EXPECT_EQ(ParseDottedAddress("1.2.3.4"), 0x01020304u);
  EXPECT_EQ(FormatDottedAddress(0x01020304u), "1.2.3.4");
  EXPECT_EQ(FormatDottedAddress(0xFFFFFFFFu), "255.255.255.255");
}

// The two forms differ only in how many digits a number may be written
// with; everything else is refused by both.
TEST(DottedAddressTest, AcceptedFormsPerDigitRule) {
  // Each row gives the expected result for both forms, and nullopt means the text is refused.
  // "0010.0.0.1" shows that leading zeros count toward the three digits and that the number is
  // read as decimal ten, not octal. "0256" shows that a value over 255 is refused however many
  // digits are allowed.
  const struct {
    const char* text;
    std::optional<uint32_t> any_digits;
    std::optional<uint32_t> three_digits;
  } cases[] = {
      {"0.0.0.0", 0u, 0u},
      {"255.255.255.255", 0xFFFFFFFFu, 0xFFFFFFFFu},
      {"010.000.000.001", 0x0A000001u, 0x0A000001u},
      {"0010.0.0.1", 0x0A000001u, std::nullopt},
      {"1.2.3.00000004", 0x01020304u, std::nullopt},
      {"256.0.0.1", std::nullopt, std::nullopt},
      {"0256.0.0.1", std::nullopt, std::nullopt},
      {"99999999999999999999.0.0.1", std::nullopt, std::nullopt},
      {"1.2.3", std::nullopt, std::nullopt},
      {"1.2.3.4.", std::nullopt, std::nullopt},
      {"1.2.3.4.5", std::nullopt, std::nullopt},
      {"1..2.3", std::nullopt, std::nullopt},
      {".1.2.3", std::nullopt, std::nullopt},
      {" 1.2.3.4", std::nullopt, std::nullopt},
      {"1.2.3.4 ", std::nullopt, std::nullopt},
      {"+1.2.3.4", std::nullopt, std::nullopt},
      {"1.2.3.-4", std::nullopt, std::nullopt},
      {"a.b.c.d", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseDottedAddress(c.text), c.any_digits);
    EXPECT_EQ(ParseDottedAddress(c.text, OctetDigits::kAtMostThree), c.three_digits);
  }
}

TEST(DottedAddressTest, FormattedTextReadsBack) {
  // These values cover the top bit alone, the low bit alone and mixed byte values, so a byte put
  // in the wrong place would show up on the way back.
  for (const uint32_t address : {0u, 1u, 0x7F000001u, 0xC0A80A0Bu, 0x80000000u, 0xFFFFFFFFu}) {
    const std::string text = FormatDottedAddress(address);
    EXPECT_EQ(ParseDottedAddress(text, OctetDigits::kAtMostThree), address) << text;
  }
  EXPECT_EQ(FormatDottedAddress(0x0A000001u), "10.0.0.1");
}

}  // namespace
}  // namespace tovrik
