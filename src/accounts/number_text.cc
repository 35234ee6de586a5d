/*
 * Parses and formats the fractions and integer pairs of the ratio and quota keys on top of strtod,
 * snprintf and TakeInt64.
 */
#include "accounts/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "util/number_scan.h"

namespace tovrik {

namespace {

std::string_view SkipSpace(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  return text;
}

}  // namespace

std::optional<double> ParseFraction(std::string_view text) {
  // strtod needs a zero-terminated string, so the rest of the view after the blanks is copied
  // first.
  const std::string copy(SkipSpace(text));
  const char* begin = copy.c_str();
  char* end = nullptr;
  const double value = std::strtod(begin, &end);
  // end stays at begin when no number was read; whatever follows the number is ignored.
  if (end == begin || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string FormatFraction(double value) {
  char text[352];  // room for the widest finite double with six decimals
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}

std::optional<std::pair<int64_t, int64_t>> ParseInt64Pair(std::string_view text) {
  const std::optional<int64_t> first = TakeInt64(&text);
  // TakeInt64 advances `text` past the first number, so a comma must follow at once.
  if (!first || text.empty() || text.front() != ',') return std::nullopt;
  text.remove_prefix(1);
  const std::optional<int64_t> second = TakeInt64(&text);
  if (!second) return std::nullopt;
  return std::make_pair(*first, *second);
}

}  // namespace tovrik
