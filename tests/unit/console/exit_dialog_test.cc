#include "console/exit_dialog.h"

#include <gtest/gtest.h>

#include "log/text_ids.h"

namespace tovrik {
namespace {

TEST(ExitDialogTest, AsksOnlyWithSessionsAndNoSwitchAgainstIt) {
  struct Case {
    ExitAskingFlags flags;
    int sessions;
    bool asks;
  } cases[] = {
      {{}, 0, false},
      {{}, 1, true},
      {{}, 7, true},
      {{.exit_without_asking = true}, 3, false},
      {{.start_hidden = true}, 3, false},
      {{.auto_start_active = true}, 3, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.asks, ExitDialogApplies(c.flags, c.sessions)) << c.sessions;
  }
}

TEST(ExitDialogTest, TextSaysUserForOneSessionAndUsersForMore) {
  EXPECT_EQ("There is still 1 user logged in\n\rAre you sure you want to stop Tovrik?",
            ExitDialogText(1));
  EXPECT_EQ("There are still 2 users logged in\n\rAre you sure you want to stop Tovrik?",
            ExitDialogText(2));
}

TEST(ExitDialogTest, AnswersAndThePendingExit) {
  struct Case {
    bool ok, wait, pending;
    ExitChoice choice;
    int log_text;
    bool pending_after;
  } cases[] = {
      // Cancel clears a pending exit, with 2044; without one it says nothing.
      {false, false, false, ExitChoice::kStay, 0, false},
      {false, true, true, ExitChoice::kStay, kLogExitCanceled, false},
      // OK with the box: 2043 once, the exit stays pending.
      {true, true, false, ExitChoice::kWaitForUsers, kLogExitPending, true},
      {true, true, true, ExitChoice::kWaitForUsers, 0, true},
      // OK without the box: exit now.
      {true, false, false, ExitChoice::kExitNow, 0, false},
      {true, false, true, ExitChoice::kExitNow, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ok << c.wait << c.pending);
    ExitDecision d = DecideExitAnswer(c.ok, c.wait, c.pending);
    EXPECT_EQ(c.choice, d.choice);
    EXPECT_EQ(c.log_text, d.log_text);
    EXPECT_EQ(c.pending_after, d.exit_pending);
  }
}

}  // namespace
}  // namespace tovrik
