/*
 * Checks reading and writing the IP log setting, a text of interval minutes and a file name
 * separated by the first comma. Parsing yields on, interval and file, and formatting writes the
 * setting back. The round trip must agree on whether logging is on.
 */
#include "log/ip_log_setting.h"

#include <gtest/gtest.h>

namespace tovrik {
namespace {

TEST(IpLogSettingTest, ParsesIntervalAndFile) {
  struct Case {
    const char* value;
    bool on;
    int interval;
    const char* file;
  };
  // Logging is on only with an interval above zero and a file. An interval that is not wholly a
  // number counts as 0, values over 999 become 999 even when they overflow, and blanks around both
  // parts are trimmed.
  const Case cases[] = {
      {"5,C:\\pub\\ip.txt", true, 5, "C:\\pub\\ip.txt"},
      {"5,", false, 5, ""},                // no file: off
      {"5", false, 5, ""},                 // no comma: no file
      {"abc,ip.txt", false, 0, "ip.txt"},  // interval not a number counts as 0
      {"5x,ip.txt", false, 0, "ip.txt"},
      {",ip.txt", false, 0, "ip.txt"},
      {"0,ip.txt", false, 0, "ip.txt"},
      {"-3,ip.txt", false, 0, "ip.txt"},
      {"1000,ip.txt", true, 999, "ip.txt"},  // capped
      {"99999999999999999999,ip.txt", true, 999, "ip.txt"},
      {" 10 , C:\\Program Files\\ip.txt\t", true, 10, "C:\\Program Files\\ip.txt"},
      {"2,a,b", true, 2, "a,b"},  // only the first comma separates
      {"0", false, 0, ""},
  };
  for (const Case& c : cases) {
    IpLogSetting s = ParseIpLogSetting(c.value);
    EXPECT_EQ(s.on, c.on) << c.value;
    EXPECT_EQ(s.interval_minutes, c.interval) << c.value;
    EXPECT_EQ(s.file, c.file) << c.value;
  }
}

TEST(IpLogSettingTest, LongFileNameIsCut) {
  IpLogSetting s = ParseIpLogSetting("5," + std::string(600, 'f'));
  EXPECT_EQ(s.file.size(), IpLogSetting::kMaxFileLength);
}

TEST(IpLogSettingTest, WrittenFormIsOnlyAnIntervalWhenOff) {
  struct Case {
    IpLogSetting setting;
    const char* written;
  };
  // Anything that would read back as off is written as "0"; otherwise the interval is capped and
  // the file trimmed.
  const Case cases[] = {
      {{true, 5, "ip.txt"}, "5,ip.txt"},
      {{true, 1500, "ip.txt"}, "999,ip.txt"},
      {{true, 0, "ip.txt"}, "0"},
      {{true, -2, "ip.txt"}, "0"},
      {{true, 5, " \t"}, "0"},
      {{false, 5, "ip.txt"}, "0"},
      {{true, 7, "  C:\\ip.txt "}, "7,C:\\ip.txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatIpLogSetting(c.setting), c.written) << c.setting.file;
    // What is written reads back as the same decision.
    EXPECT_EQ(ParseIpLogSetting(FormatIpLogSetting(c.setting)).on,
              NormalisedIpLogSetting(c.setting).on);
  }
}

}  // namespace
}  // namespace tovrik
