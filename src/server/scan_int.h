// ScanInt: reads a decimal number from the start of a text the way the
// configuration values and IP masks are read ("%d"): leading white space, an
// optional sign, at least one digit; whatever follows the digits is ignored.
//
// Pure function; safe from any thread.
#pragma once

#include <optional>
#include <string_view>

namespace tovrik {

// Returns the number, or nothing when the text holds no digit where the
// number should start. A number beyond the range of int is clamped to it
// rather than wrapped, so an absurd mask part can never alias a small one.
std::optional<int> ScanInt(std::string_view text);

}  // namespace tovrik
