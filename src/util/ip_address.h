// IPv6 address text <-> 16 bytes, and the one text form of any client or
// server address: dotted IPv4 for an IPv4 address, also when it reaches us
// as an IPv4-mapped IPv6 address (::ffff:a.b.c.d) on a dual-stack socket,
// and the RFC 5952 compressed lower-case form for every other IPv6 address.
// Rules, logs, message variables and plugin records all see this form, so an
// IPv4 client is matched and shown the same whichever socket took it.
//
// Pure functions; safe from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovrik {

using Ipv6Bytes = std::array<uint8_t, 16>;

// Eight groups of one to four hex digits separated by ":", one "::" for a
// run of zero groups, and an optional dotted IPv4 tail. No brackets, no zone
// ("%eth0"), no prefix length.
std::optional<Ipv6Bytes> ParseIpv6Address(std::string_view text);

// RFC 5952 text: lower case, the longest run of two or more zero groups
// shown as "::", mapped IPv4 addresses with a dotted tail.
std::string FormatIpv6Address(const Ipv6Bytes& address);

// The IPv4 address an IPv4-mapped IPv6 address carries.
std::optional<uint32_t> MappedIpv4(const Ipv6Bytes& address);

// Whether `text` is written as an IPv6 address would be (it holds a ":").
bool LooksLikeIpv6(std::string_view text);

// The shown form of an address text (see above); empty when `text` is no
// address.
std::string CanonicalAddressText(std::string_view text);

}  // namespace tovrik
