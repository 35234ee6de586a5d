#include "app/clock_check.h"

#include "platform/time_zone.h"

namespace tovrik {

bool IsClockUsable(time_t now) {
  if (now <= 0) return false;
  platform::CivilTime local;
  if (!platform::ToLocalCivil(now, &local)) return false;
  return local.year >= kFirstUsableYear && local.year <= kLastUsableYear;
}

}  // namespace tovrik
