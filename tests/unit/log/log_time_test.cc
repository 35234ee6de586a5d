#include "log/log_time.h"

#include <gtest/gtest.h>

#include "log_test_env.h"

namespace tovrik {
namespace {

using testing::ZoneGuard;

TEST(LogTimeStampTest, FormatsLocalTimeInEnglishWithTwentyCharacters) {
  ZoneGuard zone(testing::kTestZone);
  struct Case {
    time_t t;
    const char* stamp;
  };
  const Case cases[] = {
      {testing::kSat05Dec2026_021400, "Sat 05Dec26 02:14:00"},
      {testing::kSun06Dec2026_0000, "Sun 06Dec26 00:00:00"},
      {testing::kSun06Dec2026_0000 - 1, "Sat 05Dec26 23:59:59"},
      {1783166400, "Sat 04Jul26 14:00:00"},  // 12:00 UTC in summer time
      {testing::kTue01Jan1980_0000, "Tue 01Jan80 00:00:00"},
      {1, "Thu 01Jan70 01:00:01"},
  };
  for (const Case& c : cases) {
    std::string stamp = FormatLogTimeStamp(c.t);
    EXPECT_EQ(stamp, c.stamp) << c.t;
    EXPECT_EQ(stamp.size(), kLogTimeStampLength) << c.t;
  }
}

TEST(LogTimeStampTest, WrongClockGivesPlaceholder) {
  for (time_t t : {time_t{0}, time_t{-1}, time_t{-86400 * 365}}) {
    EXPECT_EQ(FormatLogTimeStamp(t), "??? ??????? ??:??:??") << t;
  }
  EXPECT_EQ(kUnknownTimeStamp.size(), kLogTimeStampLength);
}

TEST(LogCalendarTimeTest, WrongClockCountsAsStartOf1980) {
  ZoneGuard zone(testing::kTestZone);
  EXPECT_EQ(LogCalendarTime(0), testing::kTue01Jan1980_0000);
  EXPECT_EQ(LogCalendarTime(-5), testing::kTue01Jan1980_0000);
  EXPECT_EQ(LogCalendarTime(testing::kSat05Dec2026_021400), testing::kSat05Dec2026_021400);
}

}  // namespace
}  // namespace tovrik
