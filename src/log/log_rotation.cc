#include "log/log_rotation.h"

#include <array>
#include <cstdio>

#include "log/log_time.h"
#include "platform/time_zone.h"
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
  platform::CivilTime start;  // local midnight that opens the period
  time_t next_time;           // local midnight that opens the following one
};

// Midnight of `date`, its fields rolled over into a real date.
time_t Normalise(platform::CivilTime* date) {
  date->hour = date->minute = date->second = 0;
  time_t midnight = -1;
  platform::RollLocalCivil(date, &midnight);
  return midnight;
}

Period PeriodOf(LogRotation rotation, const platform::CivilTime& today) {
  platform::CivilTime start = today;
  platform::CivilTime next = today;
  switch (rotation) {
    case LogRotation::kWeekly:
      start.day -= platform::DayOfWeek(today);  // the Sunday on or before today
      next.day = start.day + 7;
      break;
    case LogRotation::kMonthly:
      next.month += 1;
      next.day = 1;
      break;
    case LogRotation::kYearly:
      next.year += 1;
      next.month = 1;
      next.day = 1;
      break;
    default:
      next.day += 1;
      break;
  }
  Normalise(&start);  // a day before the 1st becomes the previous month
  return {start, Normalise(&next)};
}

std::string PeriodText(LogRotation rotation, const platform::CivilTime& start) {
  char text[48];
  const char* month = MonthAbbreviation(start.month - 1).data();
  if (rotation == LogRotation::kMonthly)
    std::snprintf(text, sizeof text, "%s%04d", month, start.year);
  else if (rotation == LogRotation::kYearly)
    std::snprintf(text, sizeof text, "%04d", start.year);
  else
    std::snprintf(text, sizeof text, "%02d%s%04d", start.day, month, start.year);
  return text;
}

}  // namespace

LogRotation ParseLogRotation(std::string_view text) {
  for (const RotationName& r : kRotationNames)
    if (EqualsIgnoringCase(text, r.name)) return r.rotation;
  // The usual spelling is read too; what is written stays "Dayly", which
  // every older reader of the file understands.
  if (EqualsIgnoringCase(text, "Daily")) return LogRotation::kDaily;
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

  platform::CivilTime today;
  platform::ToLocalCivil(LogCalendarTime(now), &today);
  Period period = PeriodOf(rotation, today);
  out.path += PeriodText(rotation, period.start);
  out.path += log_file_name.substr(extension_at);
  out.next_rotation = period.next_time;
  return out;
}

}  // namespace tovrik
