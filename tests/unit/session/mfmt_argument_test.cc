/*
 * Checks ParseMfmtArgument against a table of MFMT arguments: a 14-digit UTC stamp, an optional
 * fraction, blanks, then a path. Accepted rows compare the parsed seconds since the epoch and the
 * path.
 */
#include "session/mfmt_argument.h"

#include <gtest/gtest.h>

namespace tovrik {
namespace {

TEST(MfmtArgumentTest, UtcStampThenPath) {
  struct Case {
    const char* argument;
    bool ok;
    int64_t seconds;
    const char* path;
  };
  // Accepted rows set the rules. The ".123" fraction is dropped and gives the same seconds as the
  // plain stamp. Spaces and tabs before the path are skipped, and a trailing blank is cut while
  // inner ones stay. Second 60 folds to 23:59:59 (1483228799). 2038-01-19 03:14:08 gives
  // 2147483648, one past the 32-bit signed range.
  const Case cases[] = {
      {"20260105123400 a.txt", true, 1767616440, "a.txt"},
      {"20260105123400.123 dir/a b.txt ", true, 1767616440, "dir/a b.txt"},
      {"20260105123400\t \tx", true, 1767616440, "x"},
      {"20000229000000 leap", true, 951782400, "leap"},
      {"19700101000000 epoch", true, 0, "epoch"},
      {"20161231235960 leap-second", true, 1483228799, "leap-second"},
      {"20380119031408 far", true, 2147483648, "far"},
      {"20260105123400", false, 0, ""},     // no path
      {"20260105123400   ", false, 0, ""},  // only blanks after the time
      {"2026010512340 a", false, 0, ""},    // 13 digits
      {"202601051234000 a", false, 0, ""},  // 15 digits
      {"20260105123400. a", false, 0, ""},  // "." without digits
      {"20260105123400x a", false, 0, ""},
      {"20260229000000 a", false, 0, ""},  // not a leap year
      {"20261301000000 a", false, 0, ""},
      {"20260100000000 a", false, 0, ""},
      {"20260105240000 a", false, 0, ""},
      {"20260105126000 a", false, 0, ""},
      {"20260105123461 a", false, 0, ""},
      {"19691231235959 a", false, 0, ""},
      {"a.txt", false, 0, ""},
      {"", false, 0, ""},
  };
  for (const Case& c : cases) {
    MfmtArgument got;
    ASSERT_EQ(ParseMfmtArgument(c.argument, &got), c.ok) << c.argument;
    // For refused rows only the return value is checked; seconds and path are not compared.
    if (!c.ok) continue;
    EXPECT_EQ(got.utc_seconds, c.seconds) << c.argument;
    EXPECT_EQ(got.path, c.path) << c.argument;
  }
}

}  // namespace
}  // namespace tovrik
