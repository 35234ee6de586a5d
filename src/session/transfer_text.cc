#include "session/transfer_text.h"

#include <cstdio>

#include "log/string_table.h"
#include "socket/ws_status.h"

namespace tovrik {

TransferFailure ChooseTransferFailure(const TransferFailureFacts& f) {
  if (f.killed_by_server) return {2069, 5};
  if (f.write_failed) return {2045, 1};
  if (f.read_failed) return {2054, 2};
  if (f.quota_refused) return {2050, 3};
  if (f.never_connected) return {2061, 7};
  if (f.operation_pending) return {2027, 5};
  if (f.last_status == WS_Reset || f.last_status == WS_NotCon || f.last_status == WS_SoftClose)
    return {2028, 7};
  if (f.last_status == WS_Timeout) return {2029, 4};
  return {2030, 6};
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
    lines.push_back(LoadString(1139 + type));
    lines.push_back(LoadString(type == 0 || type == 2 ? 1143 : 1144));
  }
  if (quota.enabled()) {
    lines.push_back(LoadString(1145));
    lines.push_back(LoadString(1146));
  }
  return lines;
}

}  // namespace tovrik
