/*
 * Counts connections per address and blocks an address that exceeds its tries within the window.
 * AntiHammerCheck appends each served attempt to attempts_ with a time stamp in attempt_order_, or
 * moves the address into blocked_ with a stamp in block_order_. Every kPurgeTicks calls,
 * AntiHammerPurge walks both stamp queues from the front and drops what has aged past its cutoff.
 * A block erases the address's attempts but not their stamps, which ExpireAttempts then skips.
 */
#include "server/anti_hammer.h"

#include <algorithm>

#include "platform/clock.h"

namespace tovrik {

namespace {

int64_t NowMs() {
  return platform::ProcessClock().MonotonicMs();
}

// Values below 1 fall back, so tries is never 0 and a blocking check always has an attempts_ entry
// to erase.
int PositiveOr(int value, int fallback) {
  return value >= 1 ? value : fallback;
}

}  // namespace

std::array<ConfigKeyValue, 4> AntiHammerKeyValues(const AntiHammerSettings& settings) {
  return {{
      {"AntiHammer", settings.enabled ? "TRUE" : "FALSE"},
      {"AntiHammerWindow", std::to_string(settings.window_s)},
      {"AntiHammerTries", std::to_string(settings.tries)},
      {"AntiHammerBlock", std::to_string(settings.block_s)},
  }};
}

bool AntiHammer::AntiHammerCheck(std::string_view address) {
  if (!settings_.enabled) return false;
  if (blocked_.find(address) != blocked_.end()) return true;
  const int64_t now = NowMs();
  auto it = attempts_.find(address);
  const size_t count = it == attempts_.end() ? 0 : it->second.size();
  // With tries 4, the first four checks are recorded and return false; the fifth finds count 4 and
  // blocks.
  if (count < static_cast<size_t>(settings_.tries)) {
    if (it == attempts_.end()) it = attempts_.emplace(std::string(address), 0).first;
    it->second.push_back(now);
    attempt_order_.push_back({now, it->first});
    return false;
  }
  attempts_.erase(it);
  blocked_.emplace(std::string(address), now);
  ++blocks_total_;
  block_order_.push_back({now, std::string(address)});
  return true;
}

void AntiHammer::AntiHammerPurge() {
  // While disabled, the call returns before the decrement, so the countdown pauses; while enabled,
  // the body runs on every kPurgeTicks-th call.
  if (!settings_.enabled || --purge_countdown_ > 0) return;
  purge_countdown_ = kPurgeTicks;
  const int64_t now = NowMs();
  // With block_s 300 and now at 1,000,000 ms the cutoff is 700,000, and blocks set at or before it
  // end; the int64_t product cannot overflow int.
  ExpireBlocks(now - int64_t{settings_.block_s} * 1000);
  ExpireAttempts(now - int64_t{settings_.window_s} * 1000);
}

void AntiHammer::SetAntiHammer(bool enabled, int window_s, int tries, int block_s) {
  if (settings_.enabled && !enabled) Clear();
  const AntiHammerSettings defaults;
  settings_.enabled = enabled;
  settings_.window_s = PositiveOr(window_s, defaults.window_s);
  settings_.tries = PositiveOr(tries, defaults.tries);
  settings_.block_s = PositiveOr(block_s, defaults.block_s);
}

bool AntiHammer::IsBlocked(std::string_view address) const {
  return blocked_.find(address) != blocked_.end();
}

size_t AntiHammer::AttemptCount(std::string_view address) const {
  const auto it = attempts_.find(address);
  return it == attempts_.end() ? 0 : it->second.size();
}

void AntiHammer::Clear() {
  attempts_.clear();
  blocked_.clear();
  attempt_order_.clear();
  block_order_.clear();
}

void AntiHammer::ExpireBlocks(int64_t cutoff_ms) {
  while (!block_order_.empty() && block_order_.front().time_ms <= cutoff_ms) {
    blocked_.erase(block_order_.front().address);
    block_order_.pop_front();
  }
}

void AntiHammer::ExpireAttempts(int64_t cutoff_ms) {
  while (!attempt_order_.empty() && attempt_order_.front().time_ms <= cutoff_ms) {
    const auto it = attempts_.find(attempt_order_.front().address);
    attempt_order_.pop_front();
    // The entry is gone when a block erased it after this stamp was queued.
    if (it == attempts_.end()) continue;
    std::vector<int64_t>& times = it->second;
    // Times are ascending, so with {100, 200, 900} and cutoff 500 upper_bound points at 900 and
    // the first two are erased.
    times.erase(times.begin(), std::upper_bound(times.begin(), times.end(), cutoff_ms));
    if (times.empty()) attempts_.erase(it);
  }
}

}  // namespace tovrik
