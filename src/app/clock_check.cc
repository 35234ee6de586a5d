#include "app/clock_check.h"

namespace tovrik {

bool IsClockUsable(time_t now) {
  if (now <= 0) return false;
  struct tm local;
  if (localtime_r(&now, &local) == nullptr) return false;
  int year = local.tm_year + 1900;
  return year >= kFirstUsableYear && year <= kLastUsableYear;
}

}  // namespace tovrik
