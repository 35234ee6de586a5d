/*
 * Checks FormatListDate with the zone pinned to UTC. Recent times print hour and minute and older
 * or future ones print the year, while the full form prints seconds and year.
 */
#include "listing/long_layout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "listing/list_entry.h"

namespace tovrik {
namespace {

constexpr int64_t kNow = 1769904000;  // 2026-02-01 00:00:00 UTC

class ListDateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
  }
  void TearDown() override {
    ::unsetenv("TZ");
    ::tzset();
  }
};

TEST_F(ListDateTest, RecentWindowIsHalfAYearBackAndAnHourAhead) {
  struct Case {
    int64_t time;
    bool full;
    const char* text;
  };
  // Times from exactly 180 days back up to one hour ahead count as recent, and one second outside
  // either bound prints the year. The cases expect values up to 78887700 to print as 1 January
  // 1980.
  const Case cases[] = {
      {kNow - 200 * 86400, false, "Jul 16  2025"},
      {kNow - 15552000, false, "Aug  5 00:00"},  // exactly 180 days: still recent
      {kNow - 15552001, false, "Aug  4  2025"},
      {kNow + 2 * 3600, false, "Feb  1  2026"},
      {kNow + 3600, false, "Feb  1 01:00"},
      {kNow + 3601, false, "Feb  1  2026"},
      {kNow + 30 * 60, false, "Feb  1 00:30"},
      {kNow - 86400 * 20 + 45, false, "Jan 12 00:00"},
      {kNow + 30 * 60 + 7, true, "Feb  1 00:30:07 2026"},
      {78887700, false, "Jan  1  1980"},
      {0, true, "Jan  1 05:00:00 1980"},
      {78887701, false, "Jul  2  1972"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatListDate(c.time, kNow, c.full), c.text) << c.time;
  }
}

TEST_F(ListDateTest, LocalTimeFollowsTheTimeZone) {
  ::setenv("TZ", "EST5", 1);
  ::tzset();
  EXPECT_EQ(FormatListDate(ListEntry::kUnknownTime, kNow, true), "Jan  1 00:00:00 1980");
}

}  // namespace
}  // namespace tovrik
