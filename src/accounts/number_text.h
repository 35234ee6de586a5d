// The number forms of the ratio and quota keys and answers: decimal
// fractions written "%lf" and pairs of signed 64-bit integers, read the way
// the stored forms were always read (leading blanks skipped, reading stops
// at the first character that does not belong to the number). A single
// integer is read with ParseInt64 (util/number_scan.h).
//
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovrik {

// A finite decimal fraction ("%lf"). Nothing for text that does not start
// with a number, and for "nan" and "inf", which would poison a stored credit.
std::optional<double> ParseFraction(std::string_view text);
// "%lf": six decimals.
std::string FormatFraction(double value);

// Two signed 64-bit integers joined by a comma ("%I64d,%I64d"); blanks may precede
// the second number but not the comma.
std::optional<std::pair<int64_t, int64_t>> ParseInt64Pair(std::string_view text);

}  // namespace tovrik
