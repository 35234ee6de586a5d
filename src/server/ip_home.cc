/*
 * Reads and writes IP-HOMES entries. The key yields the index, and the value is cut into at most
 * three comma fields. The address is canonicalised, the name trimmed and shortened, and the
 * alternative address normalised or dropped. FormatIpHomeValue writes only the fields ParseIpHome
 * needs to rebuild the same home.
 */
#include "server/ip_home.h"

#include <climits>

#include "util/dotted_address.h"
#include "util/ip_address.h"
#include "util/number_scan.h"
#include "util/trim.h"

namespace tovrik {

namespace {

// Cuts the text up to the next "," off `rest`; the last field takes all
// that remains, commas included.
std::string_view CutField(std::string_view& rest, bool last) {
  const size_t comma = last ? std::string_view::npos : rest.find(',');
  std::string_view field = rest.substr(0, comma);
  rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  return field;
}

std::string NormalisedAddress(std::string_view text) {
  const std::optional<uint32_t> value = ParseDottedAddress(TrimBlanks(text));
  return value ? FormatDottedAddress(*value) : std::string();
}

std::string HomeName(std::string_view text) {
  text = TrimBlanks(text);
  // Cutting at the limit may expose blanks that were inside the name.
  return std::string(TrimBlanks(text.substr(0, kIpHomeNameMax)));
}

}  // namespace

std::optional<int> ParseIpHomeKey(std::string_view key) {
  // At least one character must follow "IP"; "ip12" passes, while "IP" alone does not.
  if (key.size() < 3 || (key[0] != 'I' && key[0] != 'i') || (key[1] != 'P' && key[1] != 'p')) {
    return std::nullopt;
  }
  const std::string_view digits = key.substr(2);
  const std::optional<DigitRun> index = ScanDigits(digits);
  // The digit run must span the whole tail, so "IP7x" is refused, as is an index above INT_MAX.
  if (!index || index->length != digits.size() || index->value > INT_MAX) return std::nullopt;
  return static_cast<int>(index->value);
}

std::string FormatIpHomeKey(int index) {
  return "IP" + std::to_string(index);
}

std::optional<RIPHomeStr> ParseIpHome(std::string_view key, std::string_view value) {
  const std::optional<int> index = ParseIpHomeKey(key);
  if (!index) return std::nullopt;
  std::string_view rest = value;
  const std::string_view address_text = TrimBlanks(CutField(rest, false));
  const std::string_view name_text = CutField(rest, false);
  const std::string_view alt_text = CutField(rest, true);
  std::string address = CanonicalAddressText(address_text);
  if (address.empty()) return std::nullopt;
  RIPHomeStr home;
  home.index = *index;
  // IPv6 text does not parse as dotted, so its numeric value stays 0.
  home.address_value = ParseDottedAddress(address).value_or(0);
  home.address = std::move(address);
  home.name = HomeName(name_text);
  home.alt_address = NormalisedAddress(alt_text);
  return home;
}

std::string FormatIpHomeValue(const RIPHomeStr& home) {
  std::string value = home.address;
  // Trailing empty fields are left off: a name alone gives "addr,name", and an alternative alone
  // gives "addr,,alt".
  if (!home.name.empty() || !home.alt_address.empty()) value += "," + home.name;
  if (!home.alt_address.empty()) value += "," + home.alt_address;
  return value;
}

}  // namespace tovrik
