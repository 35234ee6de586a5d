/*
 * Checks the status bar model through its public calls: how ShortenThroughput cuts a KB figure to
 * fit a pane, the text each pane holds before any update, how each StatusUpdate field rewrites its
 * pane, and the boolean Apply returns to say whether any pane text changed. The model remembers
 * limits: a socket limit redraws its pane at once, while a user limit waits for the next session
 * count.
 */
#include "console/status_bar_model.h"

#include <gtest/gtest.h>

namespace tovrik {
namespace {

// Digits are cut, not rounded, to five characters of figure: 12.345 gives "12.34" and 9.999 stays
// "9.999". A whole part of more than five digits, as in 123456.789, is kept whole.
TEST(StatusBarModelTest, ThroughputIsShortenedToFitThePane) {
  struct Case {
    double kb;
    const char* text;
  } cases[] = {
      {0, "0.000"},       {0.123, "0.123"},   {9.999, "9.999"},     {12.345, "12.34"},
      {123.456, "123.4"}, {1234.567, "1234"}, {99999.999, "99999"}, {123456.789, "123456"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, ShortenThroughput(c.kb)) << c.kb;
}

TEST(StatusBarModelTest, StartsWithTheInitialTexts) {
  StatusBarModel bar;
  EXPECT_EQ("0.0 KBps", bar.pane(StatusBarModel::kThroughputPane));
  EXPECT_EQ("0 of 0 sockets", bar.pane(StatusBarModel::kSocketsPane));
  EXPECT_EQ("0 (0) of 0 users", bar.pane(StatusBarModel::kUsersPane));
  EXPECT_EQ("0 xfers", bar.pane(StatusBarModel::kTransfersPane));
}

TEST(StatusBarModelTest, FieldsUpdateTheirPanes) {
  StatusBarModel bar;
  // The throughput value is in bytes per second and is divided by 1024: 1264000 / 1024 = 1234.375,
  // which is shortened to "1234".
  bar.Apply({StatusUpdate::kThroughput, 1264000, 0});
  EXPECT_EQ("1234 KBps", bar.pane(StatusBarModel::kThroughputPane));
  bar.Apply({StatusUpdate::kTransfers, 3, 0});
  EXPECT_EQ("3 Xfers", bar.pane(StatusBarModel::kTransfersPane));
}

// A new socket limit sets the shown count back to 0. A negative limit is shown as 0, and the later
// count of 2 is drawn against that 0.
TEST(StatusBarModelTest, SocketLimitRedrawsWithNoSocketsAndNegativeCountsAsZero) {
  StatusBarModel bar;
  bar.Apply({StatusUpdate::kSocketLimit, 1024, 0});
  EXPECT_EQ("0 of 1024 Sockets", bar.pane(StatusBarModel::kSocketsPane));
  bar.Apply({StatusUpdate::kSockets, 7, 0});
  EXPECT_EQ("7 of 1024 Sockets", bar.pane(StatusBarModel::kSocketsPane));
  bar.Apply({StatusUpdate::kSocketLimit, -5, 0});
  EXPECT_EQ("0 of 0 Sockets", bar.pane(StatusBarModel::kSocketsPane));
  bar.Apply({StatusUpdate::kSockets, 2, 0});
  EXPECT_EQ("2 of 0 Sockets", bar.pane(StatusBarModel::kSocketsPane));
}

TEST(StatusBarModelTest, UserLimitIsUsedFromTheNextSessionCount) {
  StatusBarModel bar;
  // A limit of -1 leaves the "of N" part out of the users pane.
  bar.Apply({StatusUpdate::kUserLimit, -1, 0});
  bar.Apply({StatusUpdate::kSessions, 3, 1});
  EXPECT_EQ("3 (1) Users", bar.pane(StatusBarModel::kUsersPane));

  // A new user limit changes no pane by itself, so Apply returns false. The same session count
  // sent again then redraws with "of 10" and returns true.
  EXPECT_FALSE(bar.Apply({StatusUpdate::kUserLimit, 10, 0}));
  EXPECT_EQ("3 (1) Users", bar.pane(StatusBarModel::kUsersPane));
  EXPECT_TRUE(bar.Apply({StatusUpdate::kSessions, 3, 1}));
  EXPECT_EQ("3 (1) of 10 Users", bar.pane(StatusBarModel::kUsersPane));
}

TEST(StatusBarModelTest, ReportsWhetherAPaneChanged) {
  StatusBarModel bar;
  EXPECT_TRUE(bar.Apply({StatusUpdate::kTransfers, 1, 0}));
  EXPECT_FALSE(bar.Apply({StatusUpdate::kTransfers, 1, 0}));
  // A listening change and the unknown field number 6 touch no pane.
  EXPECT_FALSE(bar.Apply({StatusUpdate::kListening, 1, 0}));
  EXPECT_FALSE(bar.Apply({6, 1, 0}));
}

}  // namespace
}  // namespace tovrik
