#include "console/web/login_failures.h"

#include <algorithm>

namespace tovrik {

int64_t LoginFailures::RecordFailure(const std::string& address, int64_t now_ms) {
  auto it = entries_.find(address);
  if (it == entries_.end()) {
    MakeRoom(now_ms);
    it = entries_.emplace(address, Entry{}).first;
  } else if (now_ms - it->second.last_ms > kForgetAfterMs) {
    it->second.failures = 0;
  }
  Entry& entry = it->second;
  entry.failures = std::min(entry.failures + 1, 30);
  entry.last_ms = now_ms;
  int64_t pause = kFirstPauseMs;
  for (int i = 1; i < entry.failures && pause < kLongestPauseMs; ++i) pause *= 2;
  return std::min(pause, kLongestPauseMs);
}

int LoginFailures::failures(const std::string& address, int64_t now_ms) const {
  auto it = entries_.find(address);
  if (it == entries_.end() || now_ms - it->second.last_ms > kForgetAfterMs) return 0;
  return it->second.failures;
}

void LoginFailures::MakeRoom(int64_t now_ms) {
  std::erase_if(entries_, [now_ms](const auto& entry) {
    return now_ms - entry.second.last_ms > kForgetAfterMs;
  });
  if (entries_.size() < kMaxAddresses) return;
  auto oldest = std::min_element(
      entries_.begin(), entries_.end(),
      [](const auto& a, const auto& b) { return a.second.last_ms < b.second.last_ms; });
  entries_.erase(oldest);
}

}  // namespace tovrik
