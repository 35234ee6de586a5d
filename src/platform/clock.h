// The one clock of the process. Every tick, time-out, rotation and
// anti-hammer decision reads time through a Clock so that tests can drive it.
#pragma once

#include <cstdint>
#include <ctime>

namespace tovrik::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds on a monotonic scale; only differences are meaningful.
  virtual int64_t MonotonicMs() const = 0;
  // Wall-clock time, seconds since 1970 (UTC).
  virtual time_t WallTime() const = 0;
};

// Reads the operating system's clocks.
class SystemClock final : public Clock {
 public:
  int64_t MonotonicMs() const override;
  time_t WallTime() const override;
};

// A clock that only moves when told to. Not thread-safe: drive it from the
// main thread only.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(time_t wall = 1764936000 /* 2025-12-05 12:00 UTC */) : wall_(wall) {}
  int64_t MonotonicMs() const override { return mono_ms_; }
  time_t WallTime() const override { return wall_ + static_cast<time_t>(mono_ms_ / 1000); }
  void AdvanceMs(int64_t ms) { mono_ms_ += ms; }
  // Moves the wall clock without moving monotonic time (clock set back, ...).
  void SetWallTime(time_t wall) { wall_ = wall - static_cast<time_t>(mono_ms_ / 1000); }

 private:
  int64_t mono_ms_ = 0;
  time_t wall_;
};

// The process-wide clock: the system clock unless a test installed another.
Clock& ProcessClock();
// Installs `clock` as the process clock (nullptr restores the system clock).
// REQUIRES: no other thread reads the clock while it is swapped.
void SetProcessClock(Clock* clock);

}  // namespace tovrik::platform
