// Decimal numbers read off the front of a text the way the configuration
// values, the account answers and the IP masks have always been read ("%d",
// "%u", "%I64d"): white space, an optional sign and at least one digit;
// reading stops at the first character that does not belong to the number,
// so "12abc" reads 12. The readers differ only in the range they accept and
// in what a number beyond it gives.
//
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tovrik {

// The C library's classes in the "C" locale.
constexpr bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
// A space, a tab, a line feed, a vertical tab, a form feed or a return.
constexpr bool IsSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// The run of digits that starts `text`, nothing when it does not start with
// one. No white space or sign is taken.
struct DigitRun {
  uint64_t value = 0;  // held at UINT64_MAX when the run is larger
  size_t length = 0;   // the number of digits
};
std::optional<DigitRun> ScanDigits(std::string_view text);

// "%d" into 32 bits: nothing when no digit comes or the number does not fit.
// On success `*text` moves past the last digit, otherwise it is left alone:
// so lists of numbers ("1,2,3", "2.5.13") are read.
std::optional<int32_t> TakeInt(std::string_view* text);
inline std::optional<int32_t> ParseInt(std::string_view text) {
  return TakeInt(&text);
}

// As ParseInt, without a minus sign: "%u" would read "-1" as 4294967295.
std::optional<uint32_t> ParseUnsigned(std::string_view text);

// "%I64d": as TakeInt, into 64 bits.
std::optional<int64_t> TakeInt64(std::string_view* text);
inline std::optional<int64_t> ParseInt64(std::string_view text) {
  return TakeInt64(&text);
}

// As ParseInt, but a number beyond the range of int is clamped to it rather
// than refused, so an absurd IP mask part can never alias a small one.
std::optional<int> ParseIntClamped(std::string_view text);

}  // namespace tovrik
