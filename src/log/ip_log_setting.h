// The IPLog key: "%d,%s", the interval in minutes and the file that gets the
// host's own addresses. Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace tovrik {

struct IpLogSetting {
  static constexpr int kMaxInterval = 999;
  static constexpr int kDefaultInterval = 5;
  static constexpr size_t kMaxFileLength = 511;

  bool on = false;
  int interval_minutes = kDefaultInterval;
  std::string file;  // as written in the configuration

  bool operator==(const IpLogSetting&) const = default;
};

// The interval is the text before the first comma when it is a whole
// number (blanks around it allowed), else 0, capped at 999; the file is the
// rest after the comma without surrounding blanks and tabs, cut to 511
// characters. On when the interval is above 0 and the file is not empty.
IpLogSetting ParseIpLogSetting(std::string_view value);

// The interval clamped to 0..999, the file without surrounding blanks and
// tabs, and on only when it still may be (interval above 0, a file).
IpLogSetting NormalisedIpLogSetting(IpLogSetting setting);

// "%d,%s" with the interval clamped to 0..999 when the setting is on with
// an interval above 0 and a file; "0" otherwise.
std::string FormatIpLogSetting(const IpLogSetting& setting);

}  // namespace tovrik
