// Calendar texts of the log: the 20-character time stamp of every log line
// and the local calendar helpers the file rotation is built on. English
// weekday and month abbreviations always, whatever the system locale, so
// log files read the same on every host. Local time follows TZ.
//
// Pure functions; main thread (the C library's time-zone state is shared).
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace tovrik {

inline constexpr size_t kLogTimeStampLength = 20;
inline constexpr std::string_view kUnknownTimeStamp = "??? ??????? ??:??:??";

// "Jan" .. "Dec" for month 0 .. 11 (values outside are taken modulo 12).
std::string_view MonthAbbreviation(int month);

// "Sat 05Dec26 02:14:00": weekday, two-digit day, month, two-digit year and
// 24-hour time, in local time. kUnknownTimeStamp when `t` is not positive
// (or beyond what the C library can break down).
std::string FormatLogTimeStamp(time_t t);

// `t`, or 1 January 1980 00:00 local time when `t` is not positive: the date
// a wrong clock names rotated files after.
time_t LogCalendarTime(time_t t);

}  // namespace tovrik
