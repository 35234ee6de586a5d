#include "server/rtimer.h"

#include "platform/event_loop.h"

namespace tovrik {

namespace {
RTimer* g_head = nullptr;  // most recently armed first
int g_armed = 0;
platform::TimerId g_tick_timer = 0;
uint64_t g_tick_loop_serial = 0;
// The object TickAll is about to visit next; Disarm moves it on so that an
// object may disarm or destroy others from its own timer operation.
RTimer* g_cursor = nullptr;

void StartTick() {
  platform::EventLoop* loop = platform::EventLoop::Main();
  if (loop == nullptr) return;
  // The tick runs on the current main loop; an object armed under an
  // earlier loop must not keep it from starting on a new one.
  if (g_tick_timer != 0 && g_tick_loop_serial == loop->serial()) return;
  g_tick_loop_serial = loop->serial();
  g_tick_timer = loop->SetTimer(RTimer::kTickMs, [] { RTimer::TickAll(); });
}

void StopTick() {
  if (g_tick_timer == 0) return;
  platform::EventLoop* loop = platform::EventLoop::Main();
  if (loop && loop->serial() == g_tick_loop_serial) loop->KillTimer(g_tick_timer);
  g_tick_timer = 0;
}
}  // namespace

RTimer::~RTimer() {
  Disarm();
}

void RTimer::Arm(int64_t period_ms, bool one_shot) {
  Disarm();
  if (period_ms <= 0) return;
  int64_t ticks = period_ms / kMsPerTick;
  period_ticks_ = ticks < 1 ? 1 : static_cast<int>(ticks);
  remaining_ = period_ticks_;
  one_shot_ = one_shot;
  armed_ = true;
  next_ = g_head;
  prev_ = nullptr;
  if (g_head) g_head->prev_ = this;
  g_head = this;
  ++g_armed;
  StartTick();
}

void RTimer::Disarm() {
  if (!armed_) return;
  if (g_cursor == this) g_cursor = next_;
  if (prev_)
    prev_->next_ = next_;
  else
    g_head = next_;
  if (next_) next_->prev_ = prev_;
  next_ = prev_ = nullptr;
  armed_ = false;
  if (--g_armed == 0) StopTick();
}

void RTimer::Fire() {
  if (one_shot_)
    Disarm();
  else
    remaining_ = period_ticks_;
  if (callback_)
    callback_(context_);
  else
    OnTimer();
}

void RTimer::TickAll() {
  g_cursor = g_head;
  while (g_cursor) {
    RTimer* timer = g_cursor;
    g_cursor = timer->next_;
    if (--timer->remaining_ <= 0) timer->Fire();
  }
}

int RTimer::ArmedCount() {
  return g_armed;
}

}  // namespace tovrik
