#include "server/match_ip_mask.h"

#include <cstddef>
#include <optional>
#include <string>

#include "server/ipv6_mask.h"
#include "util/ascii_case.h"
#include "util/ip_address.h"
#include "util/match_mask.h"
#include "util/number_scan.h"

namespace tovrik {

namespace {

std::string Reversed(std::string_view text) {
  return std::string(text.rbegin(), text.rend());
}

// Matching the reversed texts anchors the mask at the end of the name: the
// leading "*" of "*.example.com" becomes a trailing "*" that takes the rest.
bool MatchHostName(std::string_view mask, std::string_view host_name) {
  return MatchMask(Reversed(host_name), Reversed(mask));
}

// Cuts the text before the next "." off `text`. Both texts carry a final "."
// appended by the caller, so the last part is cut like the others and an
// exhausted text has no "." left.
std::optional<std::string_view> CutPart(std::string_view& text) {
  const size_t dot = text.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string_view part = text.substr(0, dot);
  text.remove_prefix(dot + 1);
  return part;
}

bool MatchRangePart(std::string_view mask_part, std::string_view address_part) {
  const size_t dash = mask_part.find('-');
  const std::optional<int> low = ParseIntClamped(mask_part.substr(0, dash));
  const std::optional<int> high = ParseIntClamped(mask_part.substr(dash + 1));
  const std::optional<int> value = ParseIntClamped(address_part);
  return low && high && value && *value >= *low && *value <= *high;
}

bool MatchAddressPart(std::string_view mask_part, std::string_view address_part) {
  if (mask_part == "*") return true;
  if (mask_part.find('-') != std::string_view::npos) {
    return MatchRangePart(mask_part, address_part);
  }
  const std::optional<int> wanted = ParseIntClamped(mask_part);
  const std::optional<int> value = ParseIntClamped(address_part);
  return wanted && value && *wanted == *value;
}

bool MatchAddress(std::string_view mask, std::string_view address) {
  const std::string mask_text = std::string(mask) + '.';
  const std::string address_text = std::string(address) + '.';
  std::string_view rest_of_mask = mask_text;
  std::string_view rest_of_address = address_text;
  for (;;) {
    const std::optional<std::string_view> address_part = CutPart(rest_of_address);
    if (!address_part) return true;
    const std::optional<std::string_view> mask_part = CutPart(rest_of_mask);
    if (!mask_part) return true;
    if (!MatchAddressPart(*mask_part, *address_part)) return false;
  }
}

bool MatchesEveryAddress(std::string_view mask) {
  if (mask.empty()) return false;
  const std::string mask_text = std::string(mask) + '.';
  std::string_view rest = mask_text;
  while (const std::optional<std::string_view> part = CutPart(rest))
    if (*part != "*") return false;
  return true;
}

}  // namespace

IpMaskFlags& ProcessIpMaskFlags() {
  static IpMaskFlags flags;
  return flags;
}

bool IsHostNameMask(std::string_view mask) {
  // Hex digits are letters, but an IPv6 mask never names hosts.
  if (IsIpv6Mask(mask)) return false;
  for (size_t i = 1; i < mask.size(); ++i) {
    if (IsAsciiLetter(mask[i])) return true;
  }
  return false;
}

bool MatchIpMask(std::string_view mask, std::string_view address, std::string_view host_name,
                 IpMaskFlags& flags) {
  if (IsIpv6Mask(mask)) return MatchIpv6Mask(mask, address);
  if (IsHostNameMask(mask)) flags.resolve_names = flags.name_rules = true;
  if (flags.name_rules && !host_name.empty() && MatchHostName(mask, host_name)) return true;
  // An IPv6 client meets the dotted parts of an IPv4 mask only where every
  // part is "*" (as in "*" or "*.*.*.*", which stand for every client).
  if (LooksLikeIpv6(address)) return MatchesEveryAddress(mask);
  return MatchAddress(mask, address);
}

bool MatchIpMask(std::string_view mask, std::string_view address, std::string_view host_name) {
  return MatchIpMask(mask, address, host_name, ProcessIpMaskFlags());
}

}  // namespace tovrik
