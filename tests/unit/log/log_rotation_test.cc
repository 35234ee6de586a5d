/*
 * Checks the log rotation setting: parsing its stored names, writing them back, and naming the
 * current log file after the period it covers together with the time of the next rotation. Time
 * cases run under ZoneGuard with the shared test zone, which has summer time, so local midnights
 * are fixed.
 */
#include "log/log_rotation.h"

#include <gtest/gtest.h>

#include "log_test_env.h"

namespace tovrik {
namespace {

using testing::ZoneGuard;

TEST(LogRotationTest, ParsesTheStoredSpellingsAndDaily) {
  struct Case {
    const char* text;
    LogRotation rotation;
  };
  // Matching ignores case and accepts both Dayly and daily. A trailing blank or an unknown name
  // gives kNone rather than an error.
  const Case cases[] = {
      {"Dayly", LogRotation::kDaily},   {"dAYLY", LogRotation::kDaily},
      {"daily", LogRotation::kDaily},   {"Daily", LogRotation::kDaily},
      {"Weekly", LogRotation::kWeekly}, {"MONTHLY", LogRotation::kMonthly},
      {"yearly", LogRotation::kYearly}, {"None", LogRotation::kNone},
      {"", LogRotation::kNone},         {"Weekly ", LogRotation::kNone},
      {"Hourly", LogRotation::kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseLogRotation(c.text), c.rotation) << c.text;
}

TEST(LogRotationTest, WrittenNamesReadBack) {
  for (LogRotation r :
       {LogRotation::kDaily, LogRotation::kWeekly, LogRotation::kMonthly, LogRotation::kYearly})
    EXPECT_EQ(ParseLogRotation(LogRotationName(r)), r);
  // Daily is written as Dayly and kNone as empty text, and both read back.
  EXPECT_EQ(LogRotationName(LogRotation::kDaily), "Dayly");
  EXPECT_EQ(LogRotationName(LogRotation::kNone), "");
}

TEST(LogRotationTest, NamesTheFileAfterItsPeriod) {
  ZoneGuard zone(testing::kTestZone);
  struct Case {
    const char* name;
    LogRotation rotation;
    time_t now;
    const char* path;
    time_t next;
  };
  // The date goes before the last dot of the file name part, or at the end when there is none, so
  // a dot in a directory does not count and a bare directory gets just the date. Daily uses
  // ddMonYYYY, monthly MonYYYY and yearly YYYY. next_rotation is the local start of the next
  // period, or 0 for kNone.
  const Case cases[] = {
      {"ftp.log", LogRotation::kDaily, testing::kSat05Dec2026_021400, "ftp-05Dec2026.log",
       testing::kSun06Dec2026_0000},
      {"C:\\logs\\ftp.log", LogRotation::kDaily, testing::kSun06Dec2026_0000 - 1,
       "C:\\logs\\ftp-05Dec2026.log", testing::kSun06Dec2026_0000},
      {"C:\\logs\\ftp.log", LogRotation::kDaily, testing::kSun06Dec2026_0000,
       "C:\\logs\\ftp-06Dec2026.log", testing::kSun06Dec2026_0000 + 86400},
      {"C:\\logs\\ftp", LogRotation::kMonthly, testing::kSat05Dec2026_021400,
       "C:\\logs\\ftp-Dec2026", testing::kFri01Jan2027_0000},
      {"C:\\logs\\", LogRotation::kYearly, testing::kSat05Dec2026_021400, "C:\\logs\\2026",
       testing::kFri01Jan2027_0000},
      {"C:\\my.logs\\ftp", LogRotation::kDaily, testing::kSat05Dec2026_021400,
       "C:\\my.logs\\ftp-05Dec2026", testing::kSun06Dec2026_0000},
      {"C:\\logs\\a.b.log", LogRotation::kYearly, testing::kSat05Dec2026_021400,
       "C:\\logs\\a.b-2026.log", testing::kFri01Jan2027_0000},
      // Weekly: the Sunday on or before today, even across a month or year.
      {"ftp.log", LogRotation::kWeekly, testing::kWed02Dec2026_1200, "ftp-29Nov2026.log",
       testing::kSun06Dec2026_0000},
      {"ftp.log", LogRotation::kWeekly, testing::kSun06Dec2026_0000, "ftp-06Dec2026.log",
       testing::kSun06Dec2026_0000 + 7 * 86400},
      {"ftp.log", LogRotation::kWeekly, testing::kFri01Jan2027_0000, "ftp-27Dec2026.log",
       testing::kSun03Jan2027_0000},
      // The day summer time starts has 23 hours.
      {"ftp.log", LogRotation::kDaily, testing::kSun29Mar2026_0000 + 12 * 3600, "ftp-29Mar2026.log",
       testing::kMon30Mar2026_0000},
      // A wrong clock names the file after 1 January 1980.
      {"ftp.log", LogRotation::kDaily, 0, "ftp-01Jan1980.log", testing::kTue01Jan1980_0000 + 86400},
      {"C:\\logs\\ftp.log", LogRotation::kNone, testing::kSat05Dec2026_021400, "C:\\logs\\ftp.log",
       0},
  };
  for (const Case& c : cases) {
    // At exactly midnight the new day's name applies; one second earlier the old one does.
    RotatedLogPath r = RotateLogPath(c.name, c.rotation, c.now);
    EXPECT_EQ(r.path, c.path) << c.name << " at " << c.now;
    EXPECT_EQ(r.next_rotation, c.next) << c.name << " at " << c.now;
  }
}

}  // namespace
}  // namespace tovrik
