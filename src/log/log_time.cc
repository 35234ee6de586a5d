/*
 * Formats log time stamps and supplies the local calendar fallback that rotation uses, indexing
 * fixed English name tables directly.
 */
#include "log/log_time.h"

#include <array>
#include <cstdio>

#include "platform/time_zone.h"

namespace tovrik {

namespace {

constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<std::string_view, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed",
                                                       "Thu", "Fri", "Sat"};

}  // namespace

std::string_view MonthAbbreviation(int month) {
  // Adding 12 before the second modulo folds negative months in: month -1 gives (-1 + 12) % 12 =
  // 11, which is "Dec".
  return kMonths[static_cast<size_t>(month % 12 + 12) % 12];
}

std::string FormatLogTimeStamp(time_t t) {
  platform::CivilTime local;
  if (t <= 0 || !platform::ToLocalCivil(t, &local)) return std::string(kUnknownTimeStamp);
  char text[kLogTimeStampLength + 16];
  // The day and the year each take two digits, so 5 December 2026 gives "05Dec26". local.month
  // counts from 1, as the 1980 date passed to FromLocalCivil shows, hence the minus one.
  std::snprintf(text, sizeof text, "%s %02d%s%02d %02d:%02d:%02d",
                kWeekdays[static_cast<size_t>(platform::DayOfWeek(local)) % 7].data(), local.day,
                MonthAbbreviation(local.month - 1).data(), local.year % 100, local.hour,
                local.minute, local.second);
  return text;
}

time_t LogCalendarTime(time_t t) {
  if (t > 0) return t;
  time_t start = -1;
  platform::FromLocalCivil({1980, 1, 1, 0, 0, 0}, &start);
  return start;
}

}  // namespace tovrik
