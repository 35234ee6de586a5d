#include "accounts/rftp_quota.h"

#include <string>

#include "accounts/number_text.h"
#include "util/number_scan.h"

namespace tovrik {

RFTPQuota::~RFTPQuota() {
  Flush();
}

std::optional<int64_t> RFTPQuota::AskStore(uint32_t code, int64_t change) {
  AccountQuery query = identity_.MakeQuery(code);
  if (code == TVRK_QuotaChange) query.SetAux(std::to_string(change));
  HandleAccountQuery(query);
  if (query.Result == 0) return std::nullopt;
  return ParseInt64(query.AuxText());
}

void RFTPQuota::Begin(const AccountIdentity& identity) {
  Flush();
  identity_ = identity;
  enabled_ = false;
  pending_ = 0;
  reserve_ = kMaxReserve;
  last_change_ = 0;
  if (identity.security_off) return;
  AccountQuery query = identity_.MakeQuery(TVRK_QuotaEnable);
  HandleAccountQuery(query);
  enabled_ = query.Result != 0 && query.Aux[0] >= 1;
}

// Asks for a whole reserve at once when the change fits in it; when the
// store has less room than that, asks again for exactly what is missing.
bool RFTPQuota::TakeRoom(int64_t delta) {
  const int64_t request = -delta > reserve_ ? delta : -reserve_;
  int64_t granted = request;
  if (!AskStore(TVRK_QuotaChange, request).has_value()) {
    reserve_ /= 2;
    granted = pending_ + delta;
    if (!AskStore(TVRK_QuotaChange, granted).has_value()) return false;
  }
  pending_ = pending_ + delta - granted;
  return true;
}

bool RFTPQuota::Change(int64_t delta) {
  last_change_ = 0;
  if (delta == 0) return true;
  if (!enabled_) {
    last_change_ = delta;
    return true;
  }
  // No file is that large; refusing keeps the arithmetic below in range.
  int64_t sum = 0;
  if (delta == INT64_MIN || __builtin_add_overflow(pending_, delta, &sum)) return false;
  if (sum >= 0) {
    pending_ = sum;
    if (delta > 0) reserve_ = delta >= kMaxReserve - reserve_ ? kMaxReserve : reserve_ + delta;
  } else if (!TakeRoom(delta)) {
    return false;
  }
  last_change_ = delta;
  if (pending_ != 0 && !IsArmed()) Arm(kFlushDelayMs, true);
  return true;
}

void RFTPQuota::Undo() {
  const int64_t change = last_change_;
  if (change != 0) Change(-change);
  last_change_ = 0;
}

int64_t RFTPQuota::Used() {
  return AskStore(TVRK_QuotaChange, 0).value_or(0) - pending_;
}

int64_t RFTPQuota::Max() {
  return AskStore(TVRK_QuotaMax, 0).value_or(0);
}

void RFTPQuota::Flush() {
  Disarm();
  if (pending_ == 0) return;
  AskStore(TVRK_QuotaChange, pending_);
  pending_ = 0;
}

}  // namespace tovrik
