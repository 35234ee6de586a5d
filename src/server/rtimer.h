// RTimer: the object timer. One process-wide 316 ms tick drives every armed
// object; an object armed with P milliseconds runs every P / 333 ticks.
//
// Main thread only. Destroying an armed object disarms it; the tick stops
// when no object is armed and starts again with the next Arm().
#pragma once

#include <cstdint>

namespace tovrik {

class RTimer {
 public:
  using Callback = void (*)(void* context);

  static constexpr int64_t kTickMs = 316;
  static constexpr int64_t kMsPerTick = 333;

  RTimer() = default;
  // A timer that calls `callback(context)` instead of OnTimer().
  RTimer(Callback callback, void* context) : callback_(callback), context_(context) {}
  virtual ~RTimer();
  RTimer(const RTimer&) = delete;
  RTimer& operator=(const RTimer&) = delete;

  // Arms the object (disarming it first); periods below 1 tick become 1.
  // A period of 0 ms or less only disarms.
  void Arm(int64_t period_ms, bool one_shot = false);
  void Disarm();
  bool IsArmed() const { return armed_; }
  int PeriodTicks() const { return period_ticks_; }

  // Runs one 316 ms tick for every armed object (the process-wide timer
  // calls this; tests may call it directly).
  static void TickAll();
  static int ArmedCount();

 protected:
  virtual void OnTimer() {}

 private:
  void Fire();

  Callback callback_ = nullptr;
  void* context_ = nullptr;
  int period_ticks_ = 0;
  int remaining_ = 0;
  bool one_shot_ = false;
  bool armed_ = false;
  RTimer* next_ = nullptr;
  RTimer* prev_ = nullptr;
};

}  // namespace tovrik
