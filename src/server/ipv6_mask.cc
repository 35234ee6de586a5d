/*
 * Matches IPv6 client texts against IPv6 masks. MatchIpv6Mask parses the client, turns away mapped
 * IPv4 clients, and picks a form. The group form is walked by MatchGroups with one MatchGroup per
 * 16-bit group. The address and prefix forms go to MatchPrefix, which compares them bit by bit.
 */
#include "server/ipv6_mask.h"

#include <cstdint>
#include <optional>

#include "util/ip_address.h"

namespace tovrik {

namespace {

// One to four hex digits, nothing else.
std::optional<uint32_t> HexGroup(std::string_view text) {
  // At most four hex digits are allowed, so a group value never exceeds 0xFFFF.
  if (text.empty() || text.size() > 4) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return value;
}

uint32_t GroupOf(const Ipv6Bytes& address, size_t index) {
  // Group 1 is made of bytes 2 and 3, high byte first.
  return (uint32_t{address[2 * index]} << 8) | address[2 * index + 1];
}

bool MatchGroup(std::string_view mask_group, uint32_t value) {
  if (mask_group == "*") return true;
  const size_t dash = mask_group.find('-');
  if (dash == std::string_view::npos) {
    const std::optional<uint32_t> wanted = HexGroup(mask_group);
    return wanted && *wanted == value;
  }
  const std::optional<uint32_t> low = HexGroup(mask_group.substr(0, dash));
  const std::optional<uint32_t> high = HexGroup(mask_group.substr(dash + 1));
  // A range whose low end exceeds its high end matches no value.
  return low && high && value >= *low && value <= *high;
}

bool MatchGroups(std::string_view mask, const Ipv6Bytes& address) {
  for (size_t index = 0; index < 8; ++index) {
    const size_t colon = mask.find(':');
    if (!MatchGroup(mask.substr(0, colon), GroupOf(address, index))) return false;
    // A mask with fewer groups ends here, so "fe80:*" checks only groups 0 and 1.
    if (colon == std::string_view::npos) return true;
    mask.remove_prefix(colon + 1);
  }
  return false;  // more than eight groups
}

bool MatchPrefix(std::string_view mask, const Ipv6Bytes& address) {
  const size_t slash = mask.find('/');
  const std::optional<Ipv6Bytes> network = ParseIpv6Address(mask.substr(0, slash));
  if (!network) return false;
  int bits = 128;
  if (slash != std::string_view::npos) {
    const std::string_view length = mask.substr(slash + 1);
    // The length takes one to three digits; a "/" with nothing after it fails.
    if (length.empty() || length.size() > 3) return false;
    bits = 0;
    for (char c : length) {
      if (c < '0' || c > '9') return false;
      bits = bits * 10 + (c - '0');
    }
    if (bits > 128) return false;
  }
  for (int i = 0; i < 16 && bits > 0; ++i, bits -= 8) {
    // With bits 12, byte 0 is compared whole and byte 1 under 0xF0; the loop then ends as bits
    // drops to -4.
    const uint8_t keep = bits >= 8 ? 0xFF : static_cast<uint8_t>(0xFF << (8 - bits));
    if ((address[i] & keep) != ((*network)[i] & keep)) return false;
  }
  return true;
}

}  // namespace

bool IsIpv6Mask(std::string_view mask) {
  return mask.find(':') != std::string_view::npos;
}

bool MatchIpv6Mask(std::string_view mask, std::string_view address) {
  const std::optional<Ipv6Bytes> client = ParseIpv6Address(address);
  if (!client || MappedIpv4(*client)) return false;
  // "2001:db8:*" and "2001:db8" take the group form, while "2001:db8::7" and "2001:db8::/32" go to
  // MatchPrefix, which compares all 128 bits when there is no "/".
  const bool group_form = mask.find("::") == std::string_view::npos &&
                          mask.find('/') == std::string_view::npos &&
                          (mask.find('*') != std::string_view::npos ||
                           mask.find('-') != std::string_view::npos || !ParseIpv6Address(mask));
  return group_form ? MatchGroups(mask, *client) : MatchPrefix(mask, *client);
}

}  // namespace tovrik
