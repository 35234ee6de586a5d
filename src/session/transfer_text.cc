#include "session/transfer_text.h"

#include <cstdio>

#include "log/string_table.h"
#include "log/text_ids.h"
#include "socket/ws_status.h"
#include "tovrik/hook_event.h"

namespace tovrik {

TransferFailure ChooseTransferFailure(const TransferFailureFacts& f) {
  if (f.killed_by_server) return {kLogFailKilledByServer, TOVRIK_HOOK_FAILED_ABORTED};
  if (f.write_failed) return {kLogFailDiskFull, TOVRIK_HOOK_FAILED_DISK_FULL};
  if (f.read_failed) return {kLogFailReadError, TOVRIK_HOOK_FAILED_READ_ERROR};
  if (f.quota_refused) return {kLogFailQuota, TOVRIK_HOOK_FAILED_QUOTA};
  if (f.never_connected) return {kLogFailDataNotOpened, TOVRIK_HOOK_FAILED_CONNECTION};
  if (f.operation_pending) return {kLogFailClientAborted, TOVRIK_HOOK_FAILED_ABORTED};
  if (f.last_status == WS_Reset || f.last_status == WS_NotCon || f.last_status == WS_SoftClose)
    return {kLogFailClientClosedData, TOVRIK_HOOK_FAILED_CONNECTION};
  if (f.last_status == WS_Timeout) return {kLogFailPacketTimedOut, TOVRIK_HOOK_FAILED_TIMED_OUT};
  return {kLogFailReasonUnknown, TOVRIK_HOOK_FAILED_OTHER};
}

std::string TransferRateText(int64_t bytes, int64_t elapsed_ms, const std::string& reason) {
  float rate = static_cast<float>(bytes) / (0.001f * static_cast<float>(elapsed_ms + 10));
  const char* format;
  double value;
  if (rate > 100000.0f)
    format = " (%.0f Kb/sec - %lu bytes%s)", value = rate / 1024.0f;
  else if (rate > 10000.0f)
    format = " (%.1f Kb/sec - %lu bytes%s)", value = rate / 1024.0f;
  else if (rate > 1000.0f)
    format = " (%.2f Kb/sec - %lu bytes%s)", value = rate / 1024.0f;
  else
    format = " (%.0f bytes/sec - %lu bytes%s)", value = rate;
  char text[160];
  std::snprintf(text, sizeof text, format, value, static_cast<unsigned long>(bytes),
                reason.c_str());
  return text;
}

std::vector<std::string> RatioQuotaLines(const RFTPRatios& ratios, const RFTPQuota& quota) {
  std::vector<std::string> lines;
  if (ratios.enabled()) {
    int type = static_cast<int>(ratios.type());
    lines.push_back(LoadString(kReplyStatRatioFilesPerSession + type));
    lines.push_back(
        LoadString(type == 0 || type == 2 ? kReplyStatCreditFiles : kReplyStatCreditBytes));
  }
  if (quota.enabled()) {
    lines.push_back(LoadString(kReplyStatQuotaMax));
    lines.push_back(LoadString(kReplyStatQuotaUsed));
  }
  return lines;
}

}  // namespace tovrik
