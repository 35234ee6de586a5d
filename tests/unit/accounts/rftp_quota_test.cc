/*
 * Tests quota accounting on stored "max,current" values: the TVRK_QuotaChange and TVRK_QuotaMax
 * requests, and the RFTPQuota object that takes room from the store in reserves. A negative change
 * uses room and a positive one frees it. RFTPQuota serves changes from room it already holds and
 * writes back what is unused when its timer runs out, when Begin is called again, when Flush is
 * called and at the end of its scope. Timer ticks are run by hand through RTimer::TickAll.
 */
#include "accounts/rftp_quota.h"

#include <gtest/gtest.h>

#include <string>

#include "account_store_env.h"
#include "server/rtimer.h"

namespace tovrik {
namespace {

using testing::AccountStoreTest;
using testing::ReadOnlyConfig;

class QuotaTest : public AccountStoreTest {
 protected:
  // The last field set to true turns quota off, as OffWithoutQuotaOrSecurity shows.
  static AccountIdentity User(const std::string& name) { return {name, 0, 4, false}; }

  void StartWithQuota(const std::string& max_current) {
    // Quota is enabled through the default account; u's own section holds only a Note, so stored
    // changes show up as new keys there.
    Start("[USER=** Default **]\nQuotaEnable=YES\nQuotaMaxCurrent=" + max_current +
          "\n[USER=u]\nNote=x\n");
  }

  std::string Stored() const { return Key("USER=u", "QuotaMaxCurrent"); }

  // Runs the ticks of the object timer that `ms` milliseconds bring.
  static void RunTimers(int64_t ms) {
    // Rounds down to whole ticks.
    for (int64_t ticks = ms / RTimer::kTickMs; ticks > 0; --ticks) RTimer::TickAll();
  }
};

TEST_F(QuotaTest, StoreChangesWithinTheMaximum) {
  StartWithQuota("1000,900");
  const struct {
    const char* change;
    int32_t result;
    const char* answer;
    const char* stored;
  } kSteps[] = {
      {"-100", 1, "1000", "1000,1000"},  // exactly full
      {"-1", 0, "", "1000,1000"},        // no room left
      {"0", 1, "1000", "1000,1000"},     // a question, not a change
      {"+5000", 1, "0", "1000,0"},       // never below 0
      {"-1001", 0, "", "1000,0"},        // more than the maximum
      {"junk", 1, "0", "1000,0"},        // not a number: 0
  };
  for (const auto& s : kSteps) {
    const auto answer = Ask(TVRK_QuotaChange, "u", s.change);
    EXPECT_EQ(answer.result, s.result) << s.change;
    if (s.result == 1) {
      EXPECT_EQ(answer.aux, s.answer) << s.change;
    }
    EXPECT_EQ(Stored(), s.stored) << s.change;
  }
  // Writes go to u's own section, and the inherited default value is left alone.
  EXPECT_EQ(Key("USER=** Default **", "QuotaMaxCurrent"), "1000,900");
  EXPECT_EQ(Ask(TVRK_QuotaMax, "u").aux, "1000");
}

TEST_F(QuotaTest, StoreNeedsQuotaEnableAndAValue) {
  const struct {
    const char* ini;
    int32_t result;
    const char* max;
  } kCases[] = {
      {"[USER=u]\nQuotaEnable=NO\nQuotaMaxCurrent=10,0\n", 0, ""},
      {"[USER=u]\nQuotaEnable=YES\n", 0, ""},
      {"[USER=u]\nQuotaEnable=YES\nQuotaMaxCurrent=10\n", 1, "0"},  // not two numbers
      {"[USER=u]\nQuotaEnable=YES\nQuotaMaxCurrent=10, 4\n", 1, "10"},
  };
  Start("");
  for (const auto& c : kCases) {
    WriteIni(c.ini);
    const auto answer = Ask(TVRK_QuotaMax, "u");
    EXPECT_EQ(answer.result, c.result) << c.ini;
    EXPECT_EQ(answer.aux, c.max) << c.ini;
  }
}

TEST_F(QuotaTest, RoomThatCannotBeRecordedIsNotGranted) {
  StartWithQuota("1000,0");
  {
    ReadOnlyConfig read_only(root_);
    ASSERT_TRUE(read_only.ok());
    EXPECT_EQ(Ask(TVRK_QuotaChange, "u", "-10").result, 0);
  }
  // Nothing is written, so u still has no QuotaMaxCurrent of its own.
  EXPECT_EQ(Stored(), "<missing>");
}

TEST_F(QuotaTest, TakesRoomInReservesAndGivesBackTheRestLater) {
  StartWithQuota("10000000,0");
  RFTPQuota quota;
  quota.Begin(User("u"));
  ASSERT_TRUE(quota.enabled());

  // Using 1000 makes the object ask the store for a whole reserve of 250000, so 249000 stays
  // pending.
  EXPECT_TRUE(quota.Change(-1000));
  EXPECT_EQ(Stored(), "10000000,250000") << "one request for a whole reserve";
  EXPECT_EQ(quota.pending(), 249000);
  RunTimers(2000);
  // This 2000 comes out of the pending 249000, and the store is not asked again.
  EXPECT_TRUE(quota.Change(-2000));
  EXPECT_EQ(Stored(), "10000000,250000") << "served from what is pending";
  EXPECT_EQ(quota.Used(), 3000);
  EXPECT_EQ(quota.Max(), 10000000);

  RunTimers(1000);
  EXPECT_EQ(Stored(), "10000000,250000");
  RunTimers(RTimer::kTickMs);
  // The flush gives back the unused room, so the stored value becomes the 3000 actually used.
  EXPECT_EQ(Stored(), "10000000,3000") << "flushed 3600 ms after the first change";
  EXPECT_EQ(quota.pending(), 0);
  EXPECT_FALSE(quota.IsArmed());
}

TEST_F(QuotaTest, AsksForExactlyWhatIsMissingWhenTheReserveDoesNotFit) {
  StartWithQuota("1000,900");
  RFTPQuota quota;
  quota.Begin(User("u"));
  // Only 100 is left, so a full reserve does not fit and exactly 100 is asked for.
  EXPECT_TRUE(quota.Change(-100));
  EXPECT_EQ(Stored(), "1000,1000");
  // After that shortfall the reserve is kMaxReserve / 2.
  EXPECT_EQ(quota.reserve(), RFTPQuota::kMaxReserve / 2);
  EXPECT_EQ(quota.pending(), 0);

  EXPECT_FALSE(quota.Change(-1));
  EXPECT_EQ(Stored(), "1000,1000");
  EXPECT_EQ(quota.pending(), 0) << "a refused change leaves the account as it was";

  EXPECT_TRUE(quota.Change(5000)) << "freeing is always allowed";
  EXPECT_EQ(quota.pending(), 5000);
  // The freed 5000 is more than the 1000 in use, and the stored value stops at 0.
  quota.Flush();
  EXPECT_EQ(Stored(), "1000,0");
}

TEST_F(QuotaTest, UndoTakesBackTheLastChange) {
  StartWithQuota("1000,900");
  RFTPQuota quota;
  quota.Begin(User("u"));
  EXPECT_TRUE(quota.Change(-60));
  // Undo gives back the 60, so Used() is 900 again.
  quota.Undo();
  EXPECT_EQ(quota.last_change(), 0);
  EXPECT_EQ(quota.Used(), 900);
  quota.Undo();
  EXPECT_EQ(quota.Used(), 900) << "nothing left to undo";
}

TEST_F(QuotaTest, PendingBytesAreFlushedAtBeginAndAtTheEnd) {
  StartWithQuota("10000000,0");
  {
    RFTPQuota quota;
    quota.Begin(User("u"));
    quota.Change(-10);
    EXPECT_EQ(Stored(), "10000000,250000");
    quota.Begin(User("u"));
    // The second Begin first writes back the unused reserve, leaving only the 10 used.
    EXPECT_EQ(Stored(), "10000000,10");
    quota.Change(-10);
  }
  // The object's end flushes the second 10, giving 20.
  EXPECT_EQ(Stored(), "10000000,20");
}

TEST_F(QuotaTest, OffWithoutQuotaOrSecurity) {
  Start("[USER=u]\nQuotaEnable=NO\nQuotaMaxCurrent=1,0\n");
  RFTPQuota quota;
  quota.Begin(User("u"));
  EXPECT_FALSE(quota.enabled());
  // With quota off any change is allowed and nothing is written.
  EXPECT_TRUE(quota.Change(-1000000));
  EXPECT_EQ(Stored(), "1,0");

  WriteIni("[USER=u]\nQuotaEnable=YES\nQuotaMaxCurrent=1,0\n");
  // Quota is now enabled in the file, but the last identity field set to true still keeps it off.
  quota.Begin({"u", 0, 4, true});
  EXPECT_FALSE(quota.enabled());
}

}  // namespace
}  // namespace tovrik
