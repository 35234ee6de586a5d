#include "util/number_scan.h"

#include <algorithm>
#include <climits>
#include <limits>

namespace tovrik {

namespace {

// A signed number as the readers take it apart.
struct SignedRun {
  bool negative = false;
  uint64_t magnitude = 0;
  size_t end = 0;  // just past the last digit
};

std::optional<SignedRun> ScanSigned(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  SignedRun run;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) run.negative = text[i++] == '-';
  const std::optional<DigitRun> digits = ScanDigits(text.substr(i));
  if (!digits) return std::nullopt;
  run.magnitude = digits->value;
  run.end = i + digits->length;
  return run;
}

// The value of `run` when it lies in [-(max + 1), max]; one past the
// positive range is the magnitude of the most negative value.
template <typename T>
std::optional<T> InRange(const SignedRun& run) {
  constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<T>::max());
  if (run.magnitude > (run.negative ? kMax + 1 : kMax)) return std::nullopt;
  if (!run.negative) return static_cast<T>(run.magnitude);
  // -(max + 1) has no positive twin: negate one less and step down.
  return run.magnitude == 0 ? T{0} : static_cast<T>(-static_cast<T>(run.magnitude - 1) - 1);
}

template <typename T>
std::optional<T> Take(std::string_view* text) {
  const std::optional<SignedRun> run = ScanSigned(*text);
  if (!run) return std::nullopt;
  const std::optional<T> value = InRange<T>(*run);
  if (value) text->remove_prefix(run->end);
  return value;
}

}  // namespace

std::optional<DigitRun> ScanDigits(std::string_view text) {
  DigitRun run;
  for (; run.length < text.size() && IsDigit(text[run.length]); ++run.length) {
    const uint64_t digit = static_cast<uint64_t>(text[run.length] - '0');
    run.value = run.value > (UINT64_MAX - digit) / 10 ? UINT64_MAX : run.value * 10 + digit;
  }
  if (run.length == 0) return std::nullopt;
  return run;
}

std::optional<int32_t> TakeInt(std::string_view* text) {
  return Take<int32_t>(text);
}

std::optional<uint32_t> ParseUnsigned(std::string_view text) {
  const std::optional<SignedRun> run = ScanSigned(text);
  if (!run || run->negative || run->magnitude > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(run->magnitude);
}

std::optional<int64_t> TakeInt64(std::string_view* text) {
  return Take<int64_t>(text);
}

std::optional<int> ParseIntClamped(std::string_view text) {
  const std::optional<SignedRun> run = ScanSigned(text);
  if (!run) return std::nullopt;
  if (run->negative) {
    const uint64_t magnitude = std::min<uint64_t>(run->magnitude, uint64_t{INT_MAX} + 1);
    return InRange<int>({true, magnitude, run->end});
  }
  return static_cast<int>(std::min<uint64_t>(run->magnitude, INT_MAX));
}

}  // namespace tovrik
