// AntiHammer: turns away an address that connects too often. Within the
// window the first `tries` connections of an address are served; the next
// one blocks the address, and every connection from it is then refused until
// a purge finds the block older than the block time.
//
// Time is the process clock's monotonic scale, so setting the wall clock
// back or forth neither prolongs nor shortens a block.
//
// Purges run every kPurgeTicks calls of AntiHammerPurge (one call per server
// second), so a block lasts between block_s and block_s + kPurgeTicks
// seconds and an attempt is remembered between window_s and window_s +
// kPurgeTicks seconds. A check is one hash lookup; a purge touches only the
// entries that expire (plus ones already dropped by a block).
//
// Owned by the server object. Main thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tovrik {

struct AntiHammerSettings {
  bool enabled = false;
  int window_s = 30;
  int tries = 4;
  int block_s = 300;
};

struct ConfigKeyValue {
  std::string_view key;
  std::string value;
};

// The GLOBAL keys and values that store `settings`: AntiHammer as "TRUE" or
// "FALSE", the others as decimal numbers.
std::array<ConfigKeyValue, 4> AntiHammerKeyValues(const AntiHammerSettings& settings);

class AntiHammer {
 public:
  static constexpr int kPurgeTicks = 11;

  AntiHammer() = default;
  AntiHammer(const AntiHammer&) = delete;
  AntiHammer& operator=(const AntiHammer&) = delete;

  // Records a connection from `address` (dotted text) and returns true when
  // the address is blocked. Never blocks and records nothing while disabled.
  bool AntiHammerCheck(std::string_view address);

  // Call once per server second; every kPurgeTicks-th call forgets blocks
  // older than block_s and attempts older than window_s.
  void AntiHammerPurge();

  // Stores new settings. Switching off forgets every attempt and block; a
  // number below 1 takes its default, as a reload of the file would.
  void SetAntiHammer(bool enabled, int window_s, int tries, int block_s);

  const AntiHammerSettings& settings() const { return settings_; }
  bool IsBlocked(std::string_view address) const;
  size_t AttemptCount(std::string_view address) const;
  // Addresses with attempts or a block; bounded by the connection rate.
  size_t TrackedCount() const { return attempts_.size() + blocked_.size(); }
  // Addresses blocked now, and blocks set since start.
  size_t BlockedCount() const { return blocked_.size(); }
  uint64_t blocks_total() const { return blocks_total_; }

 private:
  struct AddressHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  template <typename T>
  using AddressMap = std::unordered_map<std::string, T, AddressHash, std::equal_to<>>;
  struct Stamp {
    int64_t time_ms;
    std::string address;
  };

  void Clear();
  void ExpireBlocks(int64_t cutoff_ms);
  void ExpireAttempts(int64_t cutoff_ms);

  AntiHammerSettings settings_;
  // Attempt times per address, oldest first; never more than `tries`.
  AddressMap<std::vector<int64_t>> attempts_;
  AddressMap<int64_t> blocked_;
  // Insertion order is time order, so a purge stops at the first young
  // entry. attempt_order_ may still name attempts a block already erased.
  std::deque<Stamp> attempt_order_;
  std::deque<Stamp> block_order_;
  int purge_countdown_ = kPurgeTicks;
  uint64_t blocks_total_ = 0;
};

}  // namespace tovrik
