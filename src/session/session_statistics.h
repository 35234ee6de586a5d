// SessionStatistics: what a session moved and what it may still move: files
// and bytes stored and retrieved (the message variables and the user
// information window show them), the upload/download ratio and the disk
// quota of the logged-in account.
//
// Counts only grow, but for a failed transfer taking its file back and USER
// starting the file counts anew. Owned by its session; main thread only.
#pragma once

#include <cstdint>

#include "accounts/account_identity.h"
#include "accounts/rftp_quota.h"
#include "accounts/rftp_ratios.h"

namespace tovrik {

class SessionStatistics {
 public:
  // A login: ratio and quota follow the account from now on.
  void BeginAccount(const AccountIdentity& identity) {
    ratios_.Begin(identity);
    quota_.Begin(identity);
  }
  // USER: a new account's files are counted from zero.
  void ResetFileCounts() { files_stored_ = files_retrieved_ = 0; }

  void CountFileStored() { ++files_stored_; }
  void UncountFileStored() { --files_stored_; }
  void CountFileRetrieved() { ++files_retrieved_; }
  void UncountFileRetrieved() { --files_retrieved_; }
  void AddBytesStored(int64_t bytes) { bytes_stored_ += static_cast<uint64_t>(bytes); }
  void AddBytesRetrieved(int64_t bytes) { bytes_retrieved_ += static_cast<uint64_t>(bytes); }

  uint32_t files_stored() const { return files_stored_; }
  uint32_t files_retrieved() const { return files_retrieved_; }
  uint64_t bytes_stored() const { return bytes_stored_; }
  uint64_t bytes_retrieved() const { return bytes_retrieved_; }

  RFTPRatios& ratios() { return ratios_; }
  const RFTPRatios& ratios() const { return ratios_; }
  RFTPQuota& quota() { return quota_; }
  const RFTPQuota& quota() const { return quota_; }

 private:
  uint32_t files_stored_ = 0;
  uint32_t files_retrieved_ = 0;
  uint64_t bytes_stored_ = 0;
  uint64_t bytes_retrieved_ = 0;
  RFTPRatios ratios_;
  RFTPQuota quota_;
};

}  // namespace tovrik
