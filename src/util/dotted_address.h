// Dotted IPv4 address text <-> 32-bit value, first number in the most
// significant byte. Parsed here rather than by the C library so that the
// accepted forms are exactly ours: four decimal numbers of at most 255
// separated by single dots, leading zeros read as decimal, nothing else.
//
// Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovrik {

// How many digits one number may be written with. The addresses of the
// configuration file take any run of leading zeros ("0010.0.0.1"); the
// socket layer takes at most three digits, as an address is written.
enum class OctetDigits { kAny, kAtMostThree };

std::optional<uint32_t> ParseDottedAddress(std::string_view text,
                                           OctetDigits digits = OctetDigits::kAny);

// "%u.%u.%u.%u".
std::string FormatDottedAddress(uint32_t address);

}  // namespace tovrik
