/*
 * Converts between seconds since 1970 and calendar fields in two ways: through localtime_r and
 * mktime for the process's local zone, and through plain integer arithmetic for UTC. ToTm and
 * FromTm translate CivilTime to and from struct tm, applying the 1900 year offset and the
 * zero-based month. DaysFromCivil and its inverse in UtcSecondsToCivil count days in 400-year eras
 * of 146097 days.
 */
#include "platform/time_zone.h"

#include <time.h>

namespace tovrik::platform {

namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar,
// counted in 400-year eras so that no branch depends on leap years.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // The counting year starts in March so that the leap day falls last; January and February belong
  // to the year before.
  y -= m <= 2;
  // The era is rounded down for negative years: year -1 is in era -1, not 0.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // This is the day of the March-based year: 1 January gives m + 9 = 10 and (1530 + 2) / 5 = 306.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01 this yields era 4 and doe 135080, giving 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

int64_t FloorDiv(int64_t a, int64_t b) {
  // Rounds toward minus infinity: FloorDiv(-1, 7) is -1, where -1 / 7 is 0.
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

struct tm ToTm(const CivilTime& local) {
  struct tm tm = {};
  tm.tm_year = local.year - 1900;
  tm.tm_mon = local.month - 1;
  tm.tm_mday = local.day;
  tm.tm_hour = local.hour;
  tm.tm_min = local.minute;
  tm.tm_sec = local.second;
  tm.tm_isdst = -1;  // summer time or not as the zone has it on that date
  return tm;
}

CivilTime FromTm(const struct tm& tm) {
  return CivilTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace

bool TimeZoneBiasMinutes(time_t at, int32_t* bias) {
  struct tm local;
  // tm_gmtoff is seconds east of UTC, so the bias is its negation in minutes: UTC+2 (7200) gives
  // -120.
  if (::localtime_r(&at, &local) == nullptr) return false;
  *bias = static_cast<int32_t>(-local.tm_gmtoff / 60);
  return true;
}

bool ToLocalCivil(time_t t, CivilTime* out) {
  struct tm local;
  if (::localtime_r(&t, &local) == nullptr) return false;
  *out = FromTm(local);
  return true;
}

bool FromLocalCivil(const CivilTime& local, time_t* out) {
  struct tm tm = ToTm(local);
  time_t t = ::mktime(&tm);
  if (t == static_cast<time_t>(-1)) return false;
  // mktime rolls 31 February over into March; such a date names nothing.
  if (tm.tm_year != local.year - 1900 || tm.tm_mon != local.month - 1 || tm.tm_mday != local.day)
    return false;
  *out = t;
  return true;
}

bool RollLocalCivil(CivilTime* local, time_t* out) {
  struct tm tm = ToTm(*local);
  // mktime normalises tm in place, so the rolled calendar time is read back from it.
  const time_t t = ::mktime(&tm);
  if (t == static_cast<time_t>(-1)) return false;
  *local = FromTm(tm);
  *out = t;
  return true;
}

int64_t CivilToUtcSeconds(const CivilTime& c) {
  // 1970-01-02 00:00:00 gives 1 * 86400 = 86400.
  return DaysFromCivil(c.year, c.month, c.day) * 86400 + c.hour * 3600 + c.minute * 60 + c.second;
}

int DayOfWeek(const CivilTime& date) {
  // 1970-01-01 was a Thursday.
  const int64_t days = DaysFromCivil(date.year, date.month, date.day);
  // Day 0 gives 0 - 0 * 7 + 4 = 4, a Thursday; day -1 gives -1 - 0 + 4 = 3, a Wednesday. The
  // floored division keeps dates before 1970 within 0 to 6.
  return static_cast<int>(days - FloorDiv(days + 4, 7) * 7 + 4);
}

CivilTime UtcSecondsToCivil(int64_t seconds) {
  int64_t days = FloorDiv(seconds, 86400);
  // Because days is floored, rest stays within 0 to 86399 even before 1970.
  int64_t rest = seconds - days * 86400;
  // The inverse of DaysFromCivil.
  days += 719468;
  // Eras are rounded down here in the same way as in DaysFromCivil.
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // mp counts months from March, so mp values 10 and 11 are January and February, which move the
  // year on by one.
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int64_t y = yoe + era * 400 + (m <= 2);
  return CivilTime{static_cast<int>(y),
                   m,
                   d,
                   static_cast<int>(rest / 3600),
                   static_cast<int>(rest / 60 % 60),
                   static_cast<int>(rest % 60)};
}

}  // namespace tovrik::platform
