#include "platform/clock.h"

#include <chrono>

namespace tovrik::platform {

int64_t SystemClock::MonotonicMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

time_t SystemClock::WallTime() const {
  return ::time(nullptr);
}

namespace {
SystemClock g_system_clock;
Clock* g_clock = &g_system_clock;
}  // namespace

Clock& ProcessClock() {
  return *g_clock;
}

void SetProcessClock(Clock* clock) {
  g_clock = clock ? clock : &g_system_clock;
}

}  // namespace tovrik::platform
