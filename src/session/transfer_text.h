// The texts that end a transfer's log line and reply: the failure reason, the
// rate, and the ratio and quota lines before the closing reply.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "accounts/rftp_quota.h"
#include "accounts/rftp_ratios.h"

namespace tovrik {

struct TransferFailureFacts {
  bool killed_by_server;
  bool write_failed;       // upload
  bool read_failed;        // download
  bool quota_refused;      // upload
  bool never_connected;    // the data connection was not opened
  bool operation_pending;  // the data socket's own send/receive still ran
  int last_status;         // that operation's last status (WS_NotCon without socket)
};

struct TransferFailure {
  int text_id;   // log text appended to the end line
  int sub_code;  // hook sub-code
};

TransferFailure ChooseTransferFailure(const TransferFailureFacts& facts);

// " (%.0f Kb/sec - %lu bytes%s)" and its siblings, by rate.
std::string TransferRateText(int64_t bytes, int64_t elapsed_ms, const std::string& reason);

// The ratio and quota lines (unexpanded) sent before a closing reply.
std::vector<std::string> RatioQuotaLines(const RFTPRatios& ratios, const RFTPQuota& quota);

}  // namespace tovrik
