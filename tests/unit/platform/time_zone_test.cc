/*
 * Tests calendar arithmetic between CivilTime fields and seconds since 1970 UTC, local conversions
 * that follow TZ, rolling of out-of-range fields, and DayOfWeek. ScopedZone sets TZ and calls
 * tzset so the C library rereads it. Its destructor restores or unsets TZ, so no zone leaks into a
 * later test.
 */
#include "platform/time_zone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace tovrik::platform {
namespace {

// Sets TZ for one test and puts the old value back.
class ScopedZone {
 public:
  explicit ScopedZone(const char* tz) {
    // The old value is copied into old_ before setenv, since the pointer from getenv may not stay
    // valid once the environment changes.
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~ScopedZone() {
    if (had_)
      ::setenv("TZ", old_.c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

// Compares only the six date and time fields the cases set.
bool operator==(const CivilTime& a, const CivilTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second;
}

TEST(TimeZoneTest, CalendarArithmeticRoundTrips) {
  struct Case {
    CivilTime civil;
    int64_t seconds;
  };
  // -1 lands on the last second of 1969, so negative seconds must count backwards. 2000-02-29 is a
  // leap day. 2075 lies beyond the 32-bit signed range. 2100 is not a leap year, so 1 March
  // follows 28 February.
  const Case cases[] = {
      {{1970, 1, 1, 0, 0, 0}, 0},
      {{1969, 12, 31, 23, 59, 59}, -1},
      {{1980, 1, 1, 0, 0, 0}, 315532800},
      {{2000, 2, 29, 12, 0, 0}, 951825600},
      {{2075, 12, 31, 23, 59, 59}, 3345062399},
      {{2100, 3, 1, 0, 0, 0}, 4107542400},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CivilToUtcSeconds(c.civil), c.seconds) << c.seconds;
    EXPECT_TRUE(UtcSecondsToCivil(c.seconds) == c.civil) << c.seconds;
  }
}

TEST(TimeZoneTest, BiasIsUtcMinusLocalInMinutes) {
  struct Case {
    const char* tz;
    int32_t bias;
  };
  // POSIX TZ offsets are hours west of UTC. "XXX1" is one hour behind UTC, so UTC minus local is
  // +60 minutes. "XXX-5:30" is 5 h 30 east, giving -330.
  const Case cases[] = {{"UTC0", 0}, {"XXX1", 60}, {"XXX-5:30", -330}, {"XXX+10", 600}};
  for (const Case& c : cases) {
    ScopedZone zone(c.tz);
    // bias starts at 12345, so a call that reports success without writing it fails the check.
    int32_t bias = 12345;
    ASSERT_TRUE(TimeZoneBiasMinutes(1600000000, &bias)) << c.tz;
    EXPECT_EQ(bias, c.bias) << c.tz;
  }
}

TEST(TimeZoneTest, LocalConversionsFollowTheZone) {
  // "XXX-2" is two hours east: second 0 reads 02:00 local, and local 03:04:05 is 01:04:05 UTC.
  ScopedZone zone("XXX-2");
  CivilTime local;
  ASSERT_TRUE(ToLocalCivil(0, &local));
  EXPECT_TRUE(local == (CivilTime{1970, 1, 1, 2, 0, 0}));
  time_t t = 0;
  ASSERT_TRUE(FromLocalCivil({2020, 1, 2, 3, 4, 5}, &t));
  EXPECT_EQ(t, CivilToUtcSeconds({2020, 1, 2, 1, 4, 5}));
}

TEST(TimeZoneTest, DatesThatDoNotExistAreRefused) {
  ScopedZone zone("UTC0");
  time_t t = 0;
  // 30 February, 29 February in the common year 2021, and 31 April must be refused, while the leap
  // day 2020-02-29 is accepted.
  EXPECT_FALSE(FromLocalCivil({2020, 2, 30, 0, 0, 0}, &t));
  EXPECT_FALSE(FromLocalCivil({2021, 2, 29, 0, 0, 0}, &t));
  EXPECT_FALSE(FromLocalCivil({2020, 4, 31, 0, 0, 0}, &t));
  EXPECT_TRUE(FromLocalCivil({2020, 2, 29, 0, 0, 0}, &t));
}

TEST(TimeZoneTest, RollingCarriesFieldsOverAsTheCalendarDoes) {
  ScopedZone zone("XXX-1");
  struct Case {
    CivilTime given;
    CivilTime rolled;
  };
  // RollLocalCivil normalises the fields in place and also returns the instant. Day -1 of March is
  // two days before the 1st: 2023-02-27. Day 0 of March 2024 is 29 February because 2024 is a leap
  // year.
  const Case cases[] = {
      {{2024, 3, 0, 0, 0, 0}, {2024, 2, 29, 0, 0, 0}},         // day 0: the month before's last
      {{2023, 3, -1, 0, 0, 0}, {2023, 2, 27, 0, 0, 0}},        // a Sunday before the 1st
      {{2023, 13, 1, 0, 0, 0}, {2024, 1, 1, 0, 0, 0}},         // month 13
      {{2023, 12, 32, 0, 0, 0}, {2024, 1, 1, 0, 0, 0}},        // the day after the last
      {{2023, 1, 31, 24, 0, 0}, {2023, 2, 1, 0, 0, 0}},        // 24:00
      {{2020, 2, 29, 12, 30, 15}, {2020, 2, 29, 12, 30, 15}},  // a real date stays
  };
  for (const Case& c : cases) {
    CivilTime rolled = c.given;
    time_t t = 0;
    ASSERT_TRUE(RollLocalCivil(&rolled, &t));
    EXPECT_TRUE(rolled == c.rolled) << rolled.year << "-" << rolled.month << "-" << rolled.day;
    // The zone is one hour east of UTC.
    EXPECT_EQ(t, CivilToUtcSeconds(c.rolled) - 3600);
  }
}

TEST(TimeZoneTest, DayOfWeekCountsFromSunday) {
  struct Case {
    CivilTime date;
    int weekday;
  };
  // Weekdays count 0 for Sunday, so 1970-01-01, a Thursday, is 4.
  const Case cases[] = {
      {{1970, 1, 1}, 4}, {{1969, 12, 28}, 0}, {{1899, 12, 31}, 0},
      {{1980, 1, 1}, 2}, {{2000, 2, 29}, 2},  {{2024, 3, 2}, 6},
      {{2024, 3, 3}, 0}, {{2100, 3, 1}, 1},   {{1600, 1, 1}, 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DayOfWeek(c.date), c.weekday)
        << c.date.year << "-" << c.date.month << "-" << c.date.day;
  }
  // The C library agrees on every day of a span that crosses leap days.
  ScopedZone zone("UTC0");
  // Steps one day at a time over 4 × 366 days from the epoch, comparing each result with
  // gmtime_r's tm_wday.
  for (time_t t = 0; t < 4 * 366 * 86400; t += 86400) {
    struct tm utc;
    ASSERT_NE(::gmtime_r(&t, &utc), nullptr);
    EXPECT_EQ(DayOfWeek(UtcSecondsToCivil(t)), utc.tm_wday) << t;
  }
}

}  // namespace
}  // namespace tovrik::platform
