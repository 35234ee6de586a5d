#include "log/log_rotation.h"

#include <array>
#include <cstdio>

#include "log/log_time.h"
#include "util/ascii_case.h"

namespace tovrik {

namespace {

struct RotationName {
  LogRotation rotation;
  std::string_view name;
};

// "Dayly" is the spelling configuration files have always carried.
constexpr std::array<RotationName, 5> kRotationNames = {{
    {LogRotation::kNone, "None"},
    {LogRotation::kDaily, "Dayly"},
    {LogRotation::kWeekly, "Weekly"},
    {LogRotation::kMonthly, "Monthly"},
    {LogRotation::kYearly, "Yearly"},
}};

struct Period {
  tm start;          // local midnight that opens the period
  time_t next_time;  // local midnight that opens the following one
};

time_t Normalise(tm* date) {
  date->tm_hour = date->tm_min = date->tm_sec = 0;
  date->tm_isdst = -1;  // midnight may fall in or out of summer time
  return mktime(date);
}

Period PeriodOf(LogRotation rotation, const tm& today) {
  tm start = today;
  tm next = today;
  switch (rotation) {
    case LogRotation::kWeekly:
      start.tm_mday -= today.tm_wday;  // the Sunday on or before today
      next.tm_mday = start.tm_mday + 7;
      break;
    case LogRotation::kMonthly:
      next.tm_mon += 1;
      next.tm_mday = 1;
      break;
    case LogRotation::kYearly:
      next.tm_year += 1;
      next.tm_mon = 0;
      next.tm_mday = 1;
      break;
    default:
      next.tm_mday += 1;
      break;
  }
  Normalise(&start);  // a day before the 1st becomes the previous month
  return {start, Normalise(&next)};
}

std::string PeriodText(LogRotation rotation, const tm& start) {
  char text[48];
  const char* month = MonthAbbreviation(start.tm_mon).data();
  int year = start.tm_year + 1900;
  if (rotation == LogRotation::kMonthly)
    std::snprintf(text, sizeof text, "%s%04d", month, year);
  else if (rotation == LogRotation::kYearly)
    std::snprintf(text, sizeof text, "%04d", year);
  else
    std::snprintf(text, sizeof text, "%02d%s%04d", start.tm_mday, month, year);
  return text;
}

}  // namespace

LogRotation ParseLogRotation(std::string_view text) {
  for (const RotationName& r : kRotationNames)
    if (EqualsIgnoringCase(text, r.name)) return r.rotation;
  return LogRotation::kNone;
}

std::string_view LogRotationName(LogRotation rotation) {
  if (rotation == LogRotation::kNone) return {};
  for (const RotationName& r : kRotationNames)
    if (r.rotation == rotation) return r.name;
  return {};
}

RotatedLogPath RotateLogPath(const std::string& log_file_name, LogRotation rotation, time_t now) {
  if (rotation == LogRotation::kNone) return {log_file_name, 0};
  size_t name_at = log_file_name.rfind('\\');
  name_at = name_at == std::string::npos ? 0 : name_at + 1;
  size_t dot = log_file_name.rfind('.');
  size_t extension_at = dot != std::string::npos && dot >= name_at ? dot : log_file_name.size();

  RotatedLogPath out;
  out.path = log_file_name.substr(0, extension_at);
  if (extension_at > name_at) out.path += '-';

  time_t when = LogCalendarTime(now);
  tm today{};
  localtime_r(&when, &today);
  Period period = PeriodOf(rotation, today);
  out.path += PeriodText(rotation, period.start);
  out.path += log_file_name.substr(extension_at);
  out.next_rotation = period.next_time;
  return out;
}

}  // namespace tovrik
