#include "util/ip_address.h"

#include <arpa/inet.h>

#include "util/dotted_address.h"

namespace tovrik {

std::optional<Ipv6Bytes> ParseIpv6Address(std::string_view text) {
  // The longest IPv6 text is 45 characters (INET6_ADDRSTRLEN less one).
  if (text.empty() || text.size() > 45) return std::nullopt;
  const std::string copy(text);
  Ipv6Bytes address{};
  if (::inet_pton(AF_INET6, copy.c_str(), address.data()) != 1) return std::nullopt;
  return address;
}

std::string FormatIpv6Address(const Ipv6Bytes& address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (::inet_ntop(AF_INET6, address.data(), text, sizeof text) == nullptr) return "";
  return text;
}

std::optional<uint32_t> MappedIpv4(const Ipv6Bytes& address) {
  for (int i = 0; i < 10; ++i)
    if (address[i] != 0) return std::nullopt;
  if (address[10] != 0xFF || address[11] != 0xFF) return std::nullopt;
  return (uint32_t{address[12]} << 24) | (uint32_t{address[13]} << 16) |
         (uint32_t{address[14]} << 8) | uint32_t{address[15]};
}

bool LooksLikeIpv6(std::string_view text) {
  return text.find(':') != std::string_view::npos;
}

std::string CanonicalAddressText(std::string_view text) {
  if (const std::optional<uint32_t> v4 = ParseDottedAddress(text)) return FormatDottedAddress(*v4);
  const std::optional<Ipv6Bytes> v6 = ParseIpv6Address(text);
  if (!v6) return "";
  if (const std::optional<uint32_t> mapped = MappedIpv4(*v6)) return FormatDottedAddress(*mapped);
  return FormatIpv6Address(*v6);
}

}  // namespace tovrik
