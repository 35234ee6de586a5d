// RIPHomeStr: one IP home, an address of this host that the server may
// listen on, from section IP-HOMES. Key "IP<n>"; value "addr", "addr,name",
// "addr,name,alt" or "addr,,alt", where alt is the address handed to
// passive-mode clients instead of the home's own.
//
// Pure functions over (key, value) texts; reading and writing the section is
// the caller's. Safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovrik {

inline constexpr std::string_view kIpHomesSection = "IP-HOMES";
inline constexpr size_t kIpHomeNameMax = 59;

struct RIPHomeStr {
  int index = 0;               // the number after "IP" in the key
  std::string address;         // normalised "%u.%u.%u.%u", or IPv6 text (RFC 5952)
  uint32_t address_value = 0;  // first number in the most significant byte; 0 for IPv6
  std::string name;            // trimmed, at most kIpHomeNameMax bytes, may be empty
  std::string alt_address;     // normalised, or empty

  bool operator==(const RIPHomeStr&) const = default;
};

// The index of a key made of "IP" (any case) and a decimal number; nothing
// for any other key.
std::optional<int> ParseIpHomeKey(std::string_view key);

// "IP<index>".
std::string FormatIpHomeKey(int index);

// Nothing when the key is not an IP home key or the address is neither four
// numbers of at most 255 nor an IPv6 address (a mapped IPv6 address stands
// for its IPv4 address). An alternative address, announced by PASV, is IPv4
// only; one that does not parse is left empty. Blanks and tabs around each field are ignored.
std::optional<RIPHomeStr> ParseIpHome(std::string_view key, std::string_view value);

// The value that ParseIpHome reads back into `home`.
// REQUIRES: home.name holds no "," (the value has no way to quote one).
std::string FormatIpHomeValue(const RIPHomeStr& home);

}  // namespace tovrik
