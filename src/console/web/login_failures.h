// Wrong console logins by address: each failure is answered only after a
// pause that starts at one second and doubles with every further failure
// from the same address (up to eight seconds). An address is forgotten ten
// minutes after its last failure or at its next good login. At most
// kMaxAddresses are remembered; the one idle longest makes room.
//
// Times are passed in (milliseconds on a monotonic scale), so the rule is
// tested without waiting. Not thread-safe: ConsoleAuth guards it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace tovrik {

class LoginFailures {
 public:
  static constexpr int64_t kFirstPauseMs = 1000;
  static constexpr int64_t kLongestPauseMs = 8000;
  static constexpr int64_t kForgetAfterMs = 10 * 60 * 1000;
  static constexpr size_t kMaxAddresses = 256;

  // Counts a failure of `address` at `now_ms`; returns the pause before the
  // answer.
  int64_t RecordFailure(const std::string& address, int64_t now_ms);
  void RecordSuccess(const std::string& address) { entries_.erase(address); }
  // Failures of `address` that still count at `now_ms`.
  int failures(const std::string& address, int64_t now_ms) const;
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    int failures = 0;
    int64_t last_ms = 0;
  };
  void MakeRoom(int64_t now_ms);

  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace tovrik
