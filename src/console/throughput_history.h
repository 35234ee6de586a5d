// The recent throughput for the console's chart: one sample per throughput
// status update (the server sends one a second), each with the time, the
// bytes per second and the number of sessions then. Samples older than ten
// minutes are dropped, and never more than 600 are kept.
//
// A value type inside the main window's model; main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace tovrik {

struct ThroughputSample {
  int64_t unix_ms = 0;  // wall-clock time of the sample
  int64_t bytes_per_second = 0;
  int32_t sessions = 0;

  bool operator==(const ThroughputSample&) const = default;
};

class ThroughputHistory {
 public:
  static constexpr int64_t kWindowMs = 10 * 60 * 1000;
  static constexpr size_t kMaxSamples = 600;

  // Adds a sample taken at `monotonic_ms` (the loop clock's monotonic time,
  // which decides the age) and drops what has grown too old.
  void Add(int64_t monotonic_ms, const ThroughputSample& sample);

  const std::deque<ThroughputSample>& samples() const { return samples_; }

 private:
  std::deque<ThroughputSample> samples_;
  std::deque<int64_t> taken_at_;  // monotonic time of each sample
};

}  // namespace tovrik
