// The start-up check of the system clock: a server whose clock is far off
// would stamp logs, listings and rotated log names with nonsense, so start-up
// stops with a message instead (text kLogCheckClock).
//
// Pure functions; any thread.
#pragma once

#include <ctime>

namespace tovrik {

inline constexpr int kFirstUsableYear = 1980;
inline constexpr int kLastUsableYear = 2035;

// True when `now` is positive and its local date's year lies in 1980..2035.
bool IsClockUsable(time_t now);

}  // namespace tovrik
