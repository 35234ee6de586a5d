#include "server/ip_home.h"

#include <climits>

#include "server/dotted_address.h"

namespace tovrik {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Cuts the text up to the next "," off `rest`; the last field takes all
// that remains, commas included.
std::string_view CutField(std::string_view& rest, bool last) {
  const size_t comma = last ? std::string_view::npos : rest.find(',');
  std::string_view field = rest.substr(0, comma);
  rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  return field;
}

std::string NormalisedAddress(std::string_view text) {
  const std::optional<uint32_t> value = ParseDottedAddress(Trim(text));
  return value ? FormatDottedAddress(*value) : std::string();
}

std::string HomeName(std::string_view text) {
  text = Trim(text);
  // Cutting at the limit may expose blanks that were inside the name.
  return std::string(Trim(text.substr(0, kIpHomeNameMax)));
}

}  // namespace

std::optional<int> ParseIpHomeKey(std::string_view key) {
  if (key.size() < 3 || (key[0] != 'I' && key[0] != 'i') || (key[1] != 'P' && key[1] != 'p')) {
    return std::nullopt;
  }
  int64_t index = 0;
  for (const char c : key.substr(2)) {
    if (c < '0' || c > '9') return std::nullopt;
    index = index * 10 + (c - '0');
    if (index > INT_MAX) return std::nullopt;
  }
  return static_cast<int>(index);
}

std::string FormatIpHomeKey(int index) {
  return "IP" + std::to_string(index);
}

std::optional<RIPHomeStr> ParseIpHome(std::string_view key, std::string_view value) {
  const std::optional<int> index = ParseIpHomeKey(key);
  if (!index) return std::nullopt;
  std::string_view rest = value;
  const std::string_view address_text = Trim(CutField(rest, false));
  const std::string_view name_text = CutField(rest, false);
  const std::string_view alt_text = CutField(rest, true);
  const std::optional<uint32_t> address = ParseDottedAddress(address_text);
  if (!address) return std::nullopt;
  RIPHomeStr home;
  home.index = *index;
  home.address = FormatDottedAddress(*address);
  home.address_value = *address;
  home.name = HomeName(name_text);
  home.alt_address = NormalisedAddress(alt_text);
  return home;
}

std::string FormatIpHomeValue(const RIPHomeStr& home) {
  std::string value = home.address;
  if (!home.name.empty() || !home.alt_address.empty()) value += "," + home.name;
  if (!home.alt_address.empty()) value += "," + home.alt_address;
  return value;
}

}  // namespace tovrik
