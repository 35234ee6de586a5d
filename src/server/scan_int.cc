#include "server/scan_int.h"

#include <climits>
#include <cstddef>
#include <cstdint>

namespace tovrik {

namespace {

bool IsSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::optional<int> ScanInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size() || !IsDigit(text[i])) return std::nullopt;
  // One past INT_MAX so that INT_MIN stays reachable.
  constexpr int64_t kLimit = static_cast<int64_t>(INT_MAX) + 1;
  int64_t value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    if (value < kLimit) value = value * 10 + (text[i] - '0');
  }
  if (value > kLimit) value = kLimit;
  if (negative) return static_cast<int>(-value);
  return static_cast<int>(value < kLimit ? value : INT_MAX);
}

}  // namespace tovrik
