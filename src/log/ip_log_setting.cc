/*
 * Reads, normalises and writes the IPLog value. Parsing and formatting both go through
 * ClampInterval, so an interval leaves them only within 0..999.
 */
#include "log/ip_log_setting.h"

#include <algorithm>
#include <cstdint>

#include "util/number_scan.h"
#include "util/trim.h"

namespace tovrik {

namespace {

// A whole signed decimal number, saturated far beyond the cap; 0 for text
// that is not one.
int64_t ParseInterval(std::string_view text) {
  text = TrimBlanks(text);
  // Example: "-5" scans as 5 and becomes -5, which ClampInterval turns into 0, so the setting is
  // off. " 12x" fails the length check and gives 0.
  bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  const std::optional<DigitRun> digits = ScanDigits(text);
  if (!digits || digits->length != text.size()) return 0;
  // Capping at 1,000,000 before negation keeps the conversion and the sign change within range.
  // ClampInterval then brings the value down to 999.
  const int64_t value = static_cast<int64_t>(std::min<uint64_t>(digits->value, 1'000'000));
  return negative ? -value : value;
}

int ClampInterval(int64_t minutes) {
  return static_cast<int>(std::clamp<int64_t>(minutes, 0, IpLogSetting::kMaxInterval));
}

}  // namespace

IpLogSetting ParseIpLogSetting(std::string_view value) {
  IpLogSetting s;
  size_t comma = value.find(',');
  s.interval_minutes = ClampInterval(ParseInterval(value.substr(0, comma)));
  if (comma != std::string_view::npos)
    s.file =
        std::string(TrimBlanks(value.substr(comma + 1)).substr(0, IpLogSetting::kMaxFileLength));
  // Example: "5," has interval 5 but an empty file, so the setting stays off.
  s.on = s.interval_minutes > 0 && !s.file.empty();
  return s;
}

IpLogSetting NormalisedIpLogSetting(IpLogSetting setting) {
  setting.interval_minutes = ClampInterval(setting.interval_minutes);
  setting.file = std::string(TrimBlanks(setting.file));
  setting.on = setting.on && setting.interval_minutes > 0 && !setting.file.empty();
  return setting;
}

std::string FormatIpLogSetting(const IpLogSetting& setting) {
  IpLogSetting s = NormalisedIpLogSetting(setting);
  // An off setting is written as "0", and its file is dropped.
  if (!s.on) return "0";
  return std::to_string(s.interval_minutes) + "," + s.file;
}

}  // namespace tovrik
