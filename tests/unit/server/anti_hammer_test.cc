/*
 * Tests AntiHammer, which counts connection attempts per address inside a time window and blocks
 * an address for a set time once its tries are used up. A ManualClock installed as the process
 * clock drives time. Tick advances the clock one second, then calls AntiHammerPurge as the server
 * timer would, so blocks and stale attempts are dropped only during a purge. AntiHammerCheck
 * returns true when a connection is refused.
 */
#include "server/anti_hammer.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"

namespace tovrik {
namespace {

class AntiHammerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetProcessClock(&clock_);
    // Enabled, a 30-second window, four tries and a 300-second block, in the order shown by the
    // settings and key tests below.
    hammer_.SetAntiHammer(true, 30, 4, 300);
  }
  // Clears the process clock, so nothing later reads the fixture's clock after it is destroyed.
  void TearDown() override { platform::SetProcessClock(nullptr); }

  // One server second: the clock moves, then the server timer purges.
  void Tick(int seconds = 1) {
    for (int i = 0; i < seconds; ++i) {
      clock_.AdvanceMs(1000);
      hammer_.AntiHammerPurge();
    }
  }

  // Seconds until `address` is no longer blocked, ticking at most `limit`.
  int SecondsUntilUnblocked(const std::string& address, int limit = 1000) {
    for (int s = 1; s <= limit; ++s) {
      Tick();
      if (!hammer_.IsBlocked(address)) return s;
    }
    return -1;
  }

  void BlockAddress(const std::string& address) {
    // With the fixture's settings this takes five calls: four served, the fifth refused.
    while (!hammer_.AntiHammerCheck(address)) {
    }
  }

  platform::ManualClock clock_;
  AntiHammer hammer_;
};

TEST_F(AntiHammerTest, FourConnectionsServedFifthBlocked) {
  // Four connections 7 s apart span 21 s, all inside the 30-second window, so the fifth is
  // refused. The blocked address keeps no attempt count, and another address is unaffected.
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(hammer_.AntiHammerCheck("192.0.2.1")) << "connection " << i + 1;
    Tick(7);
  }
  EXPECT_TRUE(hammer_.AntiHammerCheck("192.0.2.1"));
  EXPECT_TRUE(hammer_.AntiHammerCheck("192.0.2.1"));
  EXPECT_EQ(hammer_.AttemptCount("192.0.2.1"), 0u);
  EXPECT_FALSE(hammer_.AntiHammerCheck("192.0.2.2"));
}

// The purge runs every 11th second, whatever second the block fell on.
TEST_F(AntiHammerTest, BlockLastsBetweenBlockTimeAndElevenSecondsMore) {
  // Each phase starts the block at a different point of the purge cycle, so together the phases
  // check every offset.
  for (int phase = 0; phase < AntiHammer::kPurgeTicks; ++phase) {
    const std::string address = "198.51.100." + std::to_string(phase);
    Tick(phase);
    BlockAddress(address);
    const int lifted_after = SecondsUntilUnblocked(address);
    EXPECT_GE(lifted_after, 300) << "phase " << phase;
    EXPECT_LE(lifted_after, 311) << "phase " << phase;
    EXPECT_FALSE(hammer_.AntiHammerCheck(address));
  }
}

TEST_F(AntiHammerTest, AttemptsOutsideTheWindowAreForgotten) {
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(hammer_.AntiHammerCheck("192.0.2.1"));
  // Waiting the full window plus one purge cycle guarantees that a purge has run after the
  // attempts expired.
  Tick(30 + AntiHammer::kPurgeTicks);
  EXPECT_EQ(hammer_.AttemptCount("192.0.2.1"), 0u);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(hammer_.AntiHammerCheck("192.0.2.1"));
  EXPECT_TRUE(hammer_.AntiHammerCheck("192.0.2.1"));
}

TEST_F(AntiHammerTest, AttemptsInsideTheWindowSurviveThePurge) {
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(hammer_.AntiHammerCheck("192.0.2.1"));
  // After 20 s the three earlier attempts are still inside the 30-second window, so the fourth is
  // served and the fifth refused.
  Tick(20);
  EXPECT_FALSE(hammer_.AntiHammerCheck("192.0.2.1"));
  EXPECT_TRUE(hammer_.AntiHammerCheck("192.0.2.1"));
}

TEST_F(AntiHammerTest, SteadySlowClientIsNeverBlocked) {
  // One connection every 20 s puts at most two in any 30-second window, never reaching four.
  for (int i = 0; i < 60; ++i) {
    ASSERT_FALSE(hammer_.AntiHammerCheck("192.0.2.1")) << "connection " << i + 1;
    Tick(20);
  }
}

TEST_F(AntiHammerTest, SettingTheWallClockBackDoesNotProlongABlock) {
  BlockAddress("192.0.2.1");
  // Even with wall time moved back a day, the block still ends 300 to 311 ticks later.
  clock_.SetWallTime(clock_.WallTime() - 86400);
  const int lifted_after = SecondsUntilUnblocked("192.0.2.1");
  EXPECT_GE(lifted_after, 300);
  EXPECT_LE(lifted_after, 311);
}

TEST_F(AntiHammerTest, PurgeForgetsEveryExpiredAddress) {
  // 5000 addresses with one attempt each, plus a block. After 311 s every entry has expired and
  // the purge must drop them all.
  for (int i = 0; i < 5000; ++i)
    hammer_.AntiHammerCheck("10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256));
  BlockAddress("192.0.2.1");
  Tick(300 + AntiHammer::kPurgeTicks);
  EXPECT_EQ(hammer_.TrackedCount(), 0u);
}

TEST_F(AntiHammerTest, DisabledNeverBlocksAndRecordsNothing) {
  hammer_.SetAntiHammer(false, 30, 4, 300);
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(hammer_.AntiHammerCheck("192.0.2.1"));
  EXPECT_EQ(hammer_.TrackedCount(), 0u);
}

TEST_F(AntiHammerTest, SwitchingOffForgetsBlocks) {
  BlockAddress("192.0.2.1");
  hammer_.SetAntiHammer(false, 30, 4, 300);
  hammer_.SetAntiHammer(true, 30, 4, 300);
  EXPECT_FALSE(hammer_.AntiHammerCheck("192.0.2.1"));
}

TEST_F(AntiHammerTest, ChangingSettingsWhileOnKeepsBlocks) {
  BlockAddress("192.0.2.1");
  // The running block survives the change and then lifts under the new 60-second block time.
  // Afterwards the new limit of two tries applies, so the third check is refused.
  hammer_.SetAntiHammer(true, 10, 2, 60);
  EXPECT_TRUE(hammer_.AntiHammerCheck("192.0.2.1"));
  const int lifted_after = SecondsUntilUnblocked("192.0.2.1");
  EXPECT_GE(lifted_after, 60);
  EXPECT_LE(lifted_after, 71);
  EXPECT_FALSE(hammer_.AntiHammerCheck("192.0.2.1"));
  EXPECT_FALSE(hammer_.AntiHammerCheck("192.0.2.1"));
  EXPECT_TRUE(hammer_.AntiHammerCheck("192.0.2.1"));
}

TEST_F(AntiHammerTest, NumbersBelowOneTakeTheirDefaults) {
  // Values below one fall back to 30, 4 and 300.
  hammer_.SetAntiHammer(true, 0, -1, 0);
  EXPECT_EQ(hammer_.settings().window_s, 30);
  EXPECT_EQ(hammer_.settings().tries, 4);
  EXPECT_EQ(hammer_.settings().block_s, 300);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(hammer_.AntiHammerCheck("192.0.2.1"));
}

TEST(AntiHammerSettingsTest, KeysAreWrittenAsTheFileExpects) {
  // Keys come in the order enabled, window, tries, block. The flag is written as TRUE or FALSE,
  // and default settings are off.
  const auto values = AntiHammerKeyValues({true, 45, 6, 600});
  EXPECT_EQ(values[0].key, "AntiHammer");
  EXPECT_EQ(values[0].value, "TRUE");
  EXPECT_EQ(values[1].key, "AntiHammerWindow");
  EXPECT_EQ(values[1].value, "45");
  EXPECT_EQ(values[2].key, "AntiHammerTries");
  EXPECT_EQ(values[2].value, "6");
  EXPECT_EQ(values[3].key, "AntiHammerBlock");
  EXPECT_EQ(values[3].value, "600");
  EXPECT_EQ(AntiHammerKeyValues({}).at(0).value, "FALSE");
}

}  // namespace
}  // namespace tovrik
