// RFTPRatios: a session's upload/download ratio. It decides whether a
// download may start, charges it, refunds a download that failed and credits
// uploads. The per-session types keep their credit here, starting from the
// stored credit; the overall types keep it in the account's `RatiosCredit`
// and change it through the account store at once.
//
// Owned by its session; begun at login. Main thread only: every decision is
// an account query.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "accounts/account_identity.h"

namespace tovrik {

enum class RatioType : int {
  kFilesPerSession = 0,
  kBytesPerSession = 1,
  kFilesOverall = 2,
  kBytesOverall = 3,
};

class RFTPRatios {
 public:
  // Reads the account's ratio settings; ratios stay off when the account has
  // none, and always with security off (no store to keep a credit).
  void Begin(const AccountIdentity& identity);

  // Whether the file at the physical `path` may be downloaded now; charges
  // the download when it may. Free files and a session without ratios are
  // never charged.
  bool MayDownload(std::string_view path);
  // Gives back what the last allowed download was charged (it failed).
  void Refund();
  // Credits an upload of `bytes`.
  void Earn(uint64_t bytes);
  // The credit to show: the session's, or for the overall types the stored one.
  double Credit();

  bool enabled() const { return enabled_; }
  RatioType type() const { return type_; }
  uint32_t up() const { return up_; }
  uint32_t down() const { return down_; }
  double factor() const { return factor_; }

 private:
  bool PerSession() const { return type_ <= RatioType::kBytesPerSession; }
  bool CountsBytes() const {
    return type_ == RatioType::kBytesPerSession || type_ == RatioType::kBytesOverall;
  }
  // Asks TVRK_RatioCredit to change the stored credit by `change`; the new
  // credit, or nothing when the store did not answer.
  std::optional<double> ChangeStoredCredit(double change);
  uint32_t ReadPart(uint32_t code);

  AccountIdentity identity_;
  bool enabled_ = false;
  RatioType type_ = RatioType::kFilesPerSession;
  uint32_t up_ = 1;
  uint32_t down_ = 1;
  double factor_ = 1;
  double credit_ = 0;
  double charged_ = 0;
};

}  // namespace tovrik
