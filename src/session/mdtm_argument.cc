/*
 * Splits an MDTM argument into either a query path or a set-form time stamp with an optional zone
 * offset and a path. ParseMdtmArgument first stores the trimmed whole argument as the path and
 * then tries the set form. If any check fails, it returns that query result unchanged, so only a
 * complete, in-range stamp with a valid zone switches the result to the set form.
 */
#include "session/mdtm_argument.h"

#include "paths/path_text.h"
#include "util/trim.h"

namespace tovrik {

namespace {

constexpr size_t kStampDigits = 14;

int Digits(std::string_view text, size_t from, size_t count) {
  int value = 0;
  // The characters are not checked here; callers must run AllDigits over the same range first.
  for (size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

bool AllDigits(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  // An empty range counts as not all digits.
  return !text.empty();
}

struct FieldRange {
  // A pointer to a member, so one loop can range-check all six fields of the stamp.
  int platform::CivilTime::*field;
  int low;
  int high;
};

constexpr FieldRange kRanges[] = {
    {&platform::CivilTime::year, 1980, 2075}, {&platform::CivilTime::month, 1, 12},
    {&platform::CivilTime::day, 1, 31},       {&platform::CivilTime::hour, 0, 23},
    {&platform::CivilTime::minute, 0, 59},    {&platform::CivilTime::second, 0, 59},
};

bool ReadStamp(std::string_view text, platform::CivilTime* stamp) {
  if (!AllDigits(text.substr(0, kStampDigits))) return false;
  *stamp = {Digits(text, 0, 4), Digits(text, 4, 2),  Digits(text, 6, 2),
            Digits(text, 8, 2), Digits(text, 10, 2), Digits(text, 12, 2)};
  for (const FieldRange& r : kRanges)
    if (stamp->*r.field < r.low || stamp->*r.field > r.high) return false;
  return true;
}

// "+60" or "-0" up to the blank; false for anything else or out of range.
bool ReadZone(std::string_view text, int* minutes) {
  // A length of 2 to 8 allows a sign and 1 to 7 digits, which always fits an int before the 1000
  // limit is checked.
  if (text.size() < 2 || text.size() > 8 || (text[0] != '+' && text[0] != '-')) return false;
  if (!AllDigits(text.substr(1))) return false;
  int value = Digits(text, 1, text.size() - 1);
  if (value > 1000) return false;
  *minutes = text[0] == '-' ? -value : value;
  return true;
}

}  // namespace

MdtmArgument ParseMdtmArgument(std::string_view argument) {
  MdtmArgument out;
  out.path = std::string(TrimBlanks(argument));
  const size_t blank = argument.find(' ');
  // Parse only needs the blank to fall no earlier than index 14; a blank inside the first 14
  // characters means there cannot be a full stamp, so the argument stays a query.
  if (blank == std::string_view::npos || argument.size() <= 15 || blank < kStampDigits) return out;
  platform::CivilTime stamp;
  if (!ReadStamp(argument, &stamp)) return out;
  int zone = 0;
  // A blank after index 14 means the characters between the stamp and the blank are the zone, such
  // as "+60".
  const bool has_zone = blank > kStampDigits;
  if (has_zone && !ReadZone(argument.substr(kStampDigits, blank - kStampDigits), &zone)) return out;
  out.set_form = true;
  out.stamp = stamp;
  out.has_zone = has_zone;
  out.zone_minutes = zone;
  // The path is everything after the first blank, trimmed.
  out.path = std::string(TrimBlanks(argument.substr(blank + 1)));
  return out;
}

}  // namespace tovrik
