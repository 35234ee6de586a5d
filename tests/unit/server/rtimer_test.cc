/*
 * Checks RTimer, whose periods are counted in ticks of a shared timer. Arm turns milliseconds into
 * a tick count, one-shot timers disarm after firing, and destruction or Disarm takes a timer out
 * of the process-wide armed set. Each test drives an EventLoop built on a ManualClock one tick at
 * a time through the fixture.
 */
#include "server/rtimer.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/event_loop.h"

namespace tovrik {
namespace {

class CountingTimer : public RTimer {
 public:
  int fired = 0;

 protected:
  void OnTimer() override { ++fired; }
};

class RTimerTest : public ::testing::Test {
 protected:
  RTimerTest() : loop(clock) {}
  // Runs `n` ticks of the process-wide 316 ms timer through the loop.
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) {
      clock.AdvanceMs(RTimer::kTickMs);
      loop.RunUntilIdle();
    }
  }
  // Declared before loop, so it is constructed first and the loop's constructor receives a live
  // clock.
  platform::ManualClock clock;
  platform::EventLoop loop;
};

TEST_F(RTimerTest, PeriodsCountInTicksOf333Milliseconds) {
  CountingTimer second, three_seconds;
  second.Arm(1000);
  three_seconds.Arm(3000);
  // The 1000 ms timer fires on the third tick and on every third tick after it, and the 3000 ms
  // timer fires on the ninth and eighteenth, so one second comes out as three ticks.
  Ticks(2);
  EXPECT_EQ(0, second.fired);
  Ticks(1);
  EXPECT_EQ(1, second.fired);
  Ticks(6);
  EXPECT_EQ(3, second.fired);
  EXPECT_EQ(1, three_seconds.fired);
  Ticks(9);
  EXPECT_EQ(2, three_seconds.fired);
}

TEST_F(RTimerTest, OneShotFiresOnceAndShortPeriodsBecomeOneTick) {
  CountingTimer once, fast;
  once.Arm(3600, /*one_shot=*/true);
  fast.Arm(10);
  // A 10 ms period rounds up to one tick, so it fires on each of the 30 ticks.
  EXPECT_EQ(1, fast.PeriodTicks());
  Ticks(30);
  EXPECT_EQ(1, once.fired);
  EXPECT_FALSE(once.IsArmed());
  EXPECT_EQ(30, fast.fired);
}

TEST_F(RTimerTest, DestroyingArmedObjectDisarmsItAndStopsTheTick) {
  CountingTimer keeper;
  {
    CountingTimer doomed;
    doomed.Arm(1000);
    EXPECT_EQ(1, RTimer::ArmedCount());
  }
  EXPECT_EQ(0, RTimer::ArmedCount());
  Ticks(5);  // nothing dangles
  keeper.Arm(1000);
  Ticks(3);
  EXPECT_EQ(1, keeper.fired);
}

TEST_F(RTimerTest, CallbackMayDisarmAnotherArmedObject) {
  CountingTimer victim;
  struct Ctx {
    CountingTimer* victim;
    int calls = 0;
  } ctx{&victim};
  RTimer killer(
      [](void* c) {
        auto* x = static_cast<Ctx*>(c);
        ++x->calls;
        x->victim->Disarm();
      },
      &ctx);
  victim.Arm(333);
  killer.Arm(333);  // armed last, so it runs first in a tick
  Ticks(3);
  EXPECT_EQ(3, ctx.calls);
  // In every tick the killer runs first and disarms the victim, so the victim never fires.
  EXPECT_EQ(0, victim.fired);
}

}  // namespace
}  // namespace tovrik
