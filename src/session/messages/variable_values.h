// The values behind the text variables that take more than one printf:
// clock texts, the ratio credit, the anonymous user limit, the server's
// throughput and up-time. Used by the variable table only.
//
// Main thread only (the server state, the session registry, the socket layer
// and the account store belong to it).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "session/messages/variable_source.h"

namespace tovrik {

// What a clock reading of 0 or less stands for where a time is computed.
inline constexpr time_t kWrongClockTime = 315550800;

// printf into a string of whatever length the result needs.
std::string PrintfText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The reading of `clock` the arithmetic variables use.
inline time_t EffectiveNow(time_t clock) {
  return clock <= 0 ? kWrongClockTime : clock;
}

// Local "hh:mm:ss"; "??:??" when the clock reads 0 or less.
std::string ClockTimeText(time_t clock);
// Local "Weekday dd Month, yyyy"; "??? ??????? ??:??:??" when the clock reads
// 0 or less.
std::string ClockDateText(time_t clock);

// The credit in files, or in kilobytes for the byte types, held in single
// precision and shown up to its "." (so 2.9 shows "2", never rounded up).
std::string RatioCreditText(RatioType type, double credit);

// The account store's user limit (TVRK_MaxUsers) of "Anonymous" on the
// source's server address; -1 when it gives none.
int MaxAnonymousUsers(const VariableSource& source);

// Average bytes per second over the socket layer's last 8 seconds, in
// kilobytes.
double ServerKilobytesPerSecond();

// Seconds since the server started, at `now`.
int64_t ServerUptime(time_t now);

}  // namespace tovrik
