#include "log/screen_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovrik {
namespace {

// Lines of a fixed length with a running number at the front, so the
// oldest line left in the window is easy to name.
std::string Line(int n, size_t length) {
  std::string text = std::to_string(n) + ":";
  text.resize(length, 'x');
  return text;
}

std::string FirstLine(const ScreenLog& log) {
  return log.text().substr(0, log.text().find("\r\n"));
}

TEST(ScreenLogTest, KeepsLinesWithCrLf) {
  ScreenLog log(false);
  log.Append("one");
  log.Append("");
  log.Append("three");
  EXPECT_EQ(log.text(), "one\r\n\r\nthree\r\n");
}

TEST(ScreenLogTest, TrimsTheOldestTenLinesWhenFull) {
  ScreenLog log(false);
  // 98 characters + CR LF = 100 per line: 149 lines leave 100 characters,
  // not enough for another 98 + the reserve of 10.
  for (int n = 0; n < 149; ++n) log.Append(Line(n, 98));
  ASSERT_EQ(log.text().size(), 14900u);
  EXPECT_EQ(FirstLine(log), Line(0, 98));

  log.Append(Line(149, 98));
  EXPECT_EQ(log.text().size(), 14000u);  // 149 - 10 + 1 lines
  EXPECT_EQ(FirstLine(log), Line(10, 98));

  // The next append fits again without trimming.
  log.Append(Line(150, 98));
  EXPECT_EQ(FirstLine(log), Line(10, 98));
}

TEST(ScreenLogTest, TrimsWhenTheReserveIsExactlyReached) {
  ScreenLog log(false);
  for (int n = 0; n < 149; ++n) log.Append(Line(n, 98));
  log.Append(Line(149, 89));  // 14900 + 89 + 10 stays below 15000
  EXPECT_EQ(FirstLine(log), Line(0, 98));
  log.Clear();
  for (int n = 0; n < 149; ++n) log.Append(Line(n, 98));
  log.Append(Line(149, 90));  // 14900 + 90 + 10 reaches it
  EXPECT_EQ(FirstLine(log), Line(10, 98));
}

TEST(ScreenLogTest, TrimsRepeatedlyForALongLine) {
  ScreenLog log(false);
  for (int n = 0; n < 149; ++n) log.Append(Line(n, 98));
  // Needs 2500 characters free: three rounds of ten lines.
  log.Append(std::string(2490, 'L'));
  EXPECT_EQ(FirstLine(log), Line(30, 98));
  EXPECT_LT(log.text().size() + 10, ScreenLog::kCapacity);
}

TEST(ScreenLogTest, DropsALineThatCanNeverFit) {
  ScreenLog log(false);
  log.Append("kept");
  log.Append(std::string(ScreenLog::kCapacity - ScreenLog::kReserve, 'x'));
  EXPECT_EQ(log.text(), "kept\r\n");
  // One character less fits, after the window was emptied for it.
  log.Append(std::string(ScreenLog::kCapacity - ScreenLog::kReserve - 1, 'y'));
  EXPECT_EQ(log.text().size(), ScreenLog::kCapacity - ScreenLog::kReserve + 1);
  EXPECT_EQ(log.text()[0], 'y');
}

TEST(ScreenLogTest, EchoesEveryLineToStandardOutput) {
  ScreenLog log(true);
  ::testing::internal::CaptureStdout();
  log.Append("first");
  log.Append(std::string(ScreenLog::kCapacity, 'z'));  // too long for the window
  log.Append("last");
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "first\n" + std::string(ScreenLog::kCapacity, 'z') + "\nlast\n");
}

TEST(ScreenLogTest, ObserverSeesLinesThatEnterTheWindow) {
  ScreenLog log(false);
  std::vector<std::string> seen;
  log.SetObserver([&](std::string_view line) { seen.emplace_back(line); });
  log.Append("a");
  log.Append(std::string(ScreenLog::kCapacity, 'z'));
  log.Append("b");
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
  log.Clear();
  EXPECT_EQ(log.text(), "");
}

}  // namespace
}  // namespace tovrik
