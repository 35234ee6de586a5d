#include "log/log_time.h"

#include <array>
#include <cstdio>

namespace tovrik {

namespace {

constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<std::string_view, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed",
                                                       "Thu", "Fri", "Sat"};

}  // namespace

std::string_view MonthAbbreviation(int month) {
  return kMonths[static_cast<size_t>(month % 12 + 12) % 12];
}

std::string FormatLogTimeStamp(time_t t) {
  tm local{};
  if (t <= 0 || localtime_r(&t, &local) == nullptr) return std::string(kUnknownTimeStamp);
  char text[kLogTimeStampLength + 16];
  std::snprintf(text, sizeof text, "%s %02d%s%02d %02d:%02d:%02d",
                kWeekdays[static_cast<size_t>(local.tm_wday) % 7].data(), local.tm_mday,
                MonthAbbreviation(local.tm_mon).data(), (local.tm_year + 1900) % 100, local.tm_hour,
                local.tm_min, local.tm_sec);
  return text;
}

time_t LogCalendarTime(time_t t) {
  if (t > 0) return t;
  tm start{};
  start.tm_year = 80;
  start.tm_mday = 1;
  start.tm_isdst = -1;
  return mktime(&start);
}

}  // namespace tovrik
