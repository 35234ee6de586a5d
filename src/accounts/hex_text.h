// Hexadecimal text as the stored pass phrases and one-time-password responses
// use it.
#pragma once

#include <string>
#include <string_view>

namespace tovrik {

// Two upper-case hex digits per byte.
std::string ToUpperHex(std::string_view bytes);

// Reads hex digits of either case, skipping every other character; a last
// digit without a partner is dropped.
std::string HexDigitsToBytes(std::string_view text);

}  // namespace tovrik
