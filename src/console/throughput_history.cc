#include "console/throughput_history.h"

namespace tovrik {

void ThroughputHistory::Add(int64_t monotonic_ms, const ThroughputSample& sample) {
  samples_.push_back(sample);
  taken_at_.push_back(monotonic_ms);
  while (!samples_.empty() &&
         (samples_.size() > kMaxSamples || monotonic_ms - taken_at_.front() > kWindowMs)) {
    samples_.pop_front();
    taken_at_.pop_front();
  }
}

}  // namespace tovrik
