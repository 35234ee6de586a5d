// The server's local time: the time zone bias in force and conversions
// between seconds since 1970 and the local calendar (MDTM, SITE ZONE, log
// stamps and rotation, listing dates). Every use of the local zone goes
// through here. The zone comes from the process environment (TZ, else the
// system zone).
//
// Thread rules: stateless; any thread.
#pragma once

#include <cstdint>
#include <ctime>

namespace tovrik::platform {

// A calendar time without a zone: year, month 1-12, day 1-31, hour 0-23,
// minute, second.
struct CivilTime {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// UTC minus local time in minutes at `at`, daylight saving included when in
// force. False when the zone cannot be read.
bool TimeZoneBiasMinutes(time_t at, int32_t* bias);

// The local calendar time of `t`; false when it cannot be converted.
bool ToLocalCivil(time_t t, CivilTime* out);

// The instant a local calendar time names; false for a date that does not
// exist (31 February) or a time outside the host's range.
bool FromLocalCivil(const CivilTime& local, time_t* out);

// As FromLocalCivil, but fields outside their range roll over as the
// calendar does (day 0 is the last day of the month before, month 13 the
// January after, 24:00 the next midnight) and `local` becomes the time they
// name; a local time skipped by a change to summer time moves past the
// change. False for a time outside the host's range (`local` unchanged).
bool RollLocalCivil(CivilTime* local, time_t* out);

// Seconds from 1970-01-01 00:00:00 to `civil` taken as UTC, and back: plain
// calendar arithmetic, no zone and no range limits of the host.
int64_t CivilToUtcSeconds(const CivilTime& civil);
CivilTime UtcSecondsToCivil(int64_t seconds);

// The day of the week of a calendar date, 0 for Sunday to 6 for Saturday.
int DayOfWeek(const CivilTime& date);

}  // namespace tovrik::platform
