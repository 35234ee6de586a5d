/*
 * Checks IsClockUsable against a table of instants: zero, a negative value, and noon on 15 June of
 * years around the accepted range 1980 to 2035.
 */
#include "app/clock_check.h"

#include <gtest/gtest.h>

#include <ctime>

namespace tovrik {
namespace {

// Mid-year, so that no time zone moves the local year.
time_t MidYear(int year) {
  struct tm t = {};
  t.tm_year = year - 1900;
  t.tm_mon = 5;
  t.tm_mday = 15;
  t.tm_hour = 12;
  // timegm reads the fields as UTC, so the instant does not depend on the test machine's zone.
  return timegm(&t);
}

TEST(ClockCheckTest, AcceptsOnlyPositiveTimesFrom1980To2035) {
  struct Case {
    time_t now;
    bool usable;
  } cases[] = {
      {0, false},
      {-1, false},
      {MidYear(1979), false},
      {MidYear(1980), true},
      {MidYear(2026), true},
      {MidYear(2035), true},
      {MidYear(2036), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.usable, IsClockUsable(c.now)) << c.now;
}

}  // namespace
}  // namespace tovrik
