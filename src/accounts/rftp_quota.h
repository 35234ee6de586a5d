// RFTPQuota: a session's share of its account's disk quota. Uploads ask it
// for room block by block; to spare the configuration file a write per
// block it takes room from the store in larger pieces (the reserve) and
// keeps what it has not used yet as pending bytes, which it gives back
// (Flush) 3600 ms after a change, at the next Begin and when it is destroyed.
//
// Owned by its session; an RTimer for the delayed flush. Main thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "accounts/account_identity.h"
#include "server/rtimer.h"

namespace tovrik {

class RFTPQuota : public RTimer {
 public:
  static constexpr int64_t kMaxReserve = 250000;
  static constexpr int64_t kFlushDelayMs = 3600;

  RFTPQuota() = default;
  // Gives the pending bytes back to the store.
  ~RFTPQuota() override;

  // Flushes what a previous login left, then reads whether the account has a
  // quota. Always off with security off.
  void Begin(const AccountIdentity& identity);

  // Negative: bytes about to be stored; positive: bytes freed. False when
  // the quota has no room; nothing changes then. A change of 0 only forgets
  // the last change.
  bool Change(int64_t delta);
  // Takes the last change back (a block that could not be written, a
  // delete that failed).
  void Undo();
  // Bytes in use as the session sees them, and the maximum.
  int64_t Used();
  int64_t Max();
  // Reports the pending bytes to the store.
  void Flush();

  bool enabled() const { return enabled_; }
  int64_t pending() const { return pending_; }
  int64_t reserve() const { return reserve_; }
  int64_t last_change() const { return last_change_; }

 protected:
  void OnTimer() override { Flush(); }

 private:
  // TVRK_QuotaChange with `change`; the bytes in use, or nothing on a no.
  std::optional<int64_t> AskStore(uint32_t code, int64_t change);
  bool TakeRoom(int64_t delta);

  AccountIdentity identity_;
  bool enabled_ = false;
  int64_t pending_ = 0;
  int64_t reserve_ = kMaxReserve;
  int64_t last_change_ = 0;
};

}  // namespace tovrik
