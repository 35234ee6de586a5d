// Timers of the event loop on the driven clock: which ones fire in a turn,
// in what order, and what killing a timer from a handler does.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/event_loop.h"

namespace tovrik::platform {
namespace {

class EventLoopTimersTest : public ::testing::Test {
 protected:
  EventLoopTimersTest() : loop(clock) {}

  // Arms timer `name` with `period_ms`; each firing appends the name to fired.
  TimerId Arm(char name, int64_t period_ms, std::function<void()> also = {}) {
    return loop.SetTimer(period_ms, [this, name, also] {
      fired += name;
      if (also) also();
    });
  }
  void AdvanceAndRun(int64_t ms) {
    clock.AdvanceMs(ms);
    loop.RunUntilIdle();
  }

  ManualClock clock;
  EventLoop loop;
  std::string fired;
};

TEST(EventLoopTimerOrderTest, DueTimersFireByDeadlineThenByArmingOrder) {
  struct Timer {
    int64_t armed_at_ms;  // non-decreasing within a case
    int64_t period_ms;
  };
  struct Case {
    const char* name;
    std::vector<Timer> timers;   // named a, b, c ... in this order
    std::vector<int64_t> steps;  // clock advances, each followed by running the loop
    std::string fired;
  };
  const Case cases[] = {
      {"earliest deadline first", {{0, 30}, {0, 10}, {0, 20}}, {30}, "bca"},
      {"equal deadlines in arming order", {{0, 10}, {0, 10}, {0, 10}, {0, 10}}, {10}, "abcd"},
      {"equal deadlines armed at different times", {{0, 20}, {0, 20}, {10, 10}}, {10}, "abc"},
      {"the arming order holds across re-arming", {{0, 10}, {0, 10}, {0, 10}}, {10, 10}, "abcabc"},
      {"only due timers fire", {{0, 10}, {0, 11}}, {10}, "a"},
      {"each firing waits a full period", {{0, 10}, {0, 25}}, {9, 1, 9, 1, 5}, "aab"},
      {"a late turn fires each timer once", {{0, 10}, {0, 15}}, {100, 4}, "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ManualClock case_clock;
    EventLoop case_loop(case_clock);
    std::string case_fired;
    int64_t now = 0;
    for (size_t i = 0; i < c.timers.size(); ++i) {
      case_clock.AdvanceMs(c.timers[i].armed_at_ms - now);
      now = c.timers[i].armed_at_ms;
      const char name = static_cast<char>('a' + i);
      case_loop.SetTimer(c.timers[i].period_ms, [&case_fired, name] { case_fired += name; });
    }
    for (int64_t step : c.steps) {
      case_clock.AdvanceMs(step);
      case_loop.RunUntilIdle();
    }
    EXPECT_EQ(c.fired, case_fired);
  }
}

TEST_F(EventLoopTimersTest, ATimerKilledByAnotherHandlerDoesNotFire) {
  // a kills the victim whenever it fires; a, b and c are all due in the
  // first turn, a first.
  struct Case {
    const char* name;
    char victim;
    std::string fired;  // after 20 ms, then after 10 ms more
  };
  const Case cases[] = {
      {"victim due at the same time, armed later", 'b', "ac|a"},
      {"victim due later in the same turn", 'c', "ab|ab"},
      {"the killer itself", 'a', "abc|b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fired.clear();
    std::vector<TimerId> ids;
    const size_t victim = static_cast<size_t>(c.victim - 'a');
    ids.push_back(Arm('a', 10, [&] { loop.KillTimer(ids[victim]); }));
    ids.push_back(Arm('b', 10));
    ids.push_back(Arm('c', 20));
    AdvanceAndRun(20);
    fired += '|';
    AdvanceAndRun(10);
    EXPECT_EQ(c.fired, fired);
    for (TimerId id : ids) loop.KillTimer(id);
  }
}

TEST_F(EventLoopTimersTest, AKilledTimerDoesNotFireAndOthersKeepTheirDeadlines) {
  TimerId a = Arm('a', 10);
  Arm('b', 10);
  loop.KillTimer(a);
  loop.KillTimer(a);  // twice is harmless
  loop.KillTimer(0);  // no timer
  AdvanceAndRun(10);
  EXPECT_EQ("b", fired);
}

TEST_F(EventLoopTimersTest, ATimerArmedByAHandlerWaitsAFullPeriod) {
  Arm('a', 10, [&] {
    if (fired == "a") Arm('n', 1);
  });
  AdvanceAndRun(10);
  EXPECT_EQ("a", fired);
  AdvanceAndRun(1);
  EXPECT_EQ("an", fired);
}

}  // namespace
}  // namespace tovrik::platform
