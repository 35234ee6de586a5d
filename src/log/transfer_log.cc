/*
 * Turns a TransferRecord into one xferlog line and appends it, with a line end, to the log file
 * named in the configuration. The date is built by hand in ctime layout from local civil time.
 * Free-text fields are made blank-free. The configured name is mapped to a Windows path and then
 * to a host path before the append.
 */
#include "log/transfer_log.h"

#include <cstdio>

#include "log/log_host_path.h"
#include "platform/files/config_path.h"
#include "platform/small_file_write.h"
#include "platform/time_zone.h"

namespace tovrik {

namespace {

constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// ctime(3)'s layout in English whatever the locale.
std::string CtimeText(std::time_t t) {
  platform::CivilTime c;
  // When local conversion fails, the epoch text is written instead, so the line keeps its field
  // count.
  if (!platform::ToLocalCivil(t, &c)) return "Thu Jan  1 00:00:00 1970";
  char text[40];
  std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %d", kDays[platform::DayOfWeek(c)],
                kMonths[(c.month - 1) % 12], c.day, c.hour, c.minute, c.second, c.year);
  return text;
}

// A field may hold no blank: the format splits at blanks.
std::string Field(std::string text) {
  if (text.empty()) return "-";
  for (char& ch : text) {
    if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') ch = '_';
  }
  return text;
}

}  // namespace

std::string FormatXferlogLine(const TransferRecord& r) {
  // Anything up to 1000 ms counts as 1 second and longer times round up: 1001 ms gives (1001 +
  // 999) / 1000 = 2. A zero or negative time also yields 1.
  const int64_t seconds = r.elapsed_ms <= 1000 ? 1 : (r.elapsed_ms + 999) / 1000;
  char middle[64];
  // A negative byte count is written as 0.
  std::snprintf(middle, sizeof middle, " %lld %s %lld ", static_cast<long long>(seconds),
                Field(r.remote_host).c_str(), static_cast<long long>(r.bytes < 0 ? 0 : r.bytes));
  std::string line = CtimeText(r.end_time) + middle + Field(r.host_path);
  line += r.ascii ? " a _ " : " b _ ";
  line += r.upload ? "i " : "o ";
  line += r.anonymous ? "a " : "r ";
  line += Field(r.user) + " ftp 0 * ";
  line += r.complete ? "c" : "i";
  return line;
}

bool AppendTransferLog(const std::string& config_path, const TransferRecord& record) {
  // An empty log name turns the log off and counts as success.
  if (config_path.empty()) return true;
  const std::string host_path = LogHostPath(platform::ConfigPathToWindows(config_path));
  return platform::AppendToFile(host_path, FormatXferlogLine(record) + "\n");
}

}  // namespace tovrik
