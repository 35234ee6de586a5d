#include "accounts/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tovrik {

namespace {

bool IsSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view SkipSpace(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  return text;
}

// Reads one integer off the front of `*text` and moves past it.
std::optional<int64_t> TakeInt64(std::string_view* text) {
  std::string_view t = SkipSpace(*text);
  bool negative = false;
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  // The magnitude is gathered negated: INT64_MIN has no positive twin.
  int64_t value = 0;
  size_t digits = 0;
  for (; digits < t.size() && t[digits] >= '0' && t[digits] <= '9'; ++digits) {
    const int64_t digit = t[digits] - '0';
    if (value < (INT64_MIN + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (digits == 0) return std::nullopt;
  if (!negative && value == INT64_MIN) return std::nullopt;
  *text = t.substr(digits);
  return negative ? value : -value;
}

}  // namespace

std::optional<double> ParseFraction(std::string_view text) {
  const std::string copy(SkipSpace(text));
  const char* begin = copy.c_str();
  char* end = nullptr;
  const double value = std::strtod(begin, &end);
  if (end == begin || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string FormatFraction(double value) {
  char text[352];  // room for the widest finite double with six decimals
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}

std::optional<int64_t> ParseInt64(std::string_view text) {
  return TakeInt64(&text);
}

std::optional<std::pair<int64_t, int64_t>> ParseInt64Pair(std::string_view text) {
  const std::optional<int64_t> first = TakeInt64(&text);
  if (!first || text.empty() || text.front() != ',') return std::nullopt;
  text.remove_prefix(1);
  const std::optional<int64_t> second = TakeInt64(&text);
  if (!second) return std::nullopt;
  return std::make_pair(*first, *second);
}

}  // namespace tovrik
