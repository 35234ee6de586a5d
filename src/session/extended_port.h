// The arguments of EPRT and EPSV (RFC 2428), read without touching sockets.
//
// EPRT names the client's end of the data connection as
// "<d><net-prt><d><net-addr><d><tcp-port><d>": the delimiter d is any
// character from "!" to "~" (33..126), net-prt is 1 for IPv4 and 2 for IPv6,
// the address is written as that family writes it, the port is decimal.
// EPSV takes nothing, a net-prt, or "ALL".
//
// Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tovrik {

// The network protocol numbers of RFC 2428.
enum class NetProtocol : int { kNone = 0, kIpv4 = 1, kIpv6 = 2 };

enum class ExtendedStatus {
  kOk,
  kSyntax,       // 501: not of the form above
  kUnsupported,  // 522: a well-formed net-prt this server does not speak
};

struct EprtTarget {
  ExtendedStatus status = ExtendedStatus::kSyntax;
  NetProtocol protocol = NetProtocol::kNone;
  std::string address;  // as CanonicalAddressText shows it
  uint16_t port = 0;
};

EprtTarget ParseEprtArgument(std::string_view argument);

struct EpsvRequest {
  ExtendedStatus status = ExtendedStatus::kSyntax;
  bool all = false;                           // "EPSV ALL"
  NetProtocol protocol = NetProtocol::kNone;  // kNone: the control connection's
};

EpsvRequest ParseEpsvArgument(std::string_view argument);

// The protocol of an address text as CanonicalAddressText shows it.
NetProtocol ProtocolOfAddress(std::string_view address);

}  // namespace tovrik
