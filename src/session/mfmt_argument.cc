#include "session/mfmt_argument.h"

#include "platform/time_zone.h"
#include "util/trim.h"

namespace tovrik {

namespace {

constexpr size_t kStampDigits = 14;
constexpr int kFirstYear = 1970;
constexpr int kLeapSecond = 60;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int Digits(std::string_view text, size_t from, size_t count) {
  int value = 0;
  for (size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

// A date such as 31 February rolls over in the calendar arithmetic, so a
// stamp is real exactly when it reads back unchanged.
bool IsRealTime(const platform::CivilTime& t) {
  if (t.year < kFirstYear || t.month < 1 || t.month > 12 || t.day < 1 || t.hour > 23 ||
      t.minute > 59 || t.second > 59) {
    return false;
  }
  const platform::CivilTime back = platform::UtcSecondsToCivil(platform::CivilToUtcSeconds(t));
  return back.year == t.year && back.month == t.month && back.day == t.day;
}

}  // namespace

bool ParseMfmtArgument(std::string_view argument, MfmtArgument* out) {
  size_t pos = 0;
  while (pos < argument.size() && IsDigit(argument[pos])) ++pos;
  if (pos != kStampDigits) return false;
  if (pos < argument.size() && argument[pos] == '.') {
    const size_t fraction = ++pos;
    while (pos < argument.size() && IsDigit(argument[pos])) ++pos;
    if (pos == fraction) return false;
  }
  if (pos >= argument.size() || (argument[pos] != ' ' && argument[pos] != '\t')) return false;
  std::string_view path = TrimBlanks(argument.substr(pos));
  if (path.empty()) return false;
  platform::CivilTime t;
  t.year = Digits(argument, 0, 4);
  t.month = Digits(argument, 4, 2);
  t.day = Digits(argument, 6, 2);
  t.hour = Digits(argument, 8, 2);
  t.minute = Digits(argument, 10, 2);
  t.second = Digits(argument, 12, 2);
  if (t.second == kLeapSecond) t.second = 59;
  if (!IsRealTime(t)) return false;
  out->utc_seconds = platform::CivilToUtcSeconds(t);
  out->path = std::string(path);
  return true;
}

}  // namespace tovrik
