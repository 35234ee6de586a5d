#include "util/dotted_address.h"

#include <cstddef>

#include "util/number_scan.h"

namespace tovrik {

namespace {

// Reads one number of at most 255 at text[i], leaving i after its digits.
std::optional<uint32_t> ReadOctet(std::string_view text, size_t& i, OctetDigits digits) {
  const std::optional<DigitRun> run = ScanDigits(text.substr(i));
  if (!run || run->value > 255) return std::nullopt;
  if (digits == OctetDigits::kAtMostThree && run->length > 3) return std::nullopt;
  i += run->length;
  return static_cast<uint32_t>(run->value);
}

}  // namespace

std::optional<uint32_t> ParseDottedAddress(std::string_view text, OctetDigits digits) {
  uint32_t address = 0;
  size_t i = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (i == text.size() || text[i] != '.') return std::nullopt;
      ++i;
    }
    const std::optional<uint32_t> octet = ReadOctet(text, i, digits);
    if (!octet) return std::nullopt;
    address = (address << 8) | *octet;
  }
  if (i != text.size()) return std::nullopt;
  return address;
}

std::string FormatDottedAddress(uint32_t address) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (shift != 24) text += '.';
    text += std::to_string((address >> shift) & 0xFF);
  }
  return text;
}

}  // namespace tovrik
