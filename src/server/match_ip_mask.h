// MatchIpMask: matches a client against one address or host-name mask, the
// format shared by the global IP access rules, the per-account IP rules and
// the no-log address list.
//
// Address masks have up to four dot-separated parts, each a decimal number,
// "*" or an inclusive range "low-high"; a shorter mask matches every address
// that begins with its parts. A host-name mask is any mask with a letter from
// its second character on; it is matched from the end of the host name, so
// "*.example.com" covers any number of labels before "example.com".
// A mask with a ":" is an IPv6 address mask (ipv6_mask.h): it is never a
// host-name mask and never turns name look-ups on. IPv6 clients match IPv6
// masks, and of the IPv4 masks only those made of "*" parts alone.
//
// Main thread only: the process-wide flags below are plain booleans.
#pragma once

#include <string_view>

namespace tovrik {

// Set together the first time a host-name mask is evaluated and never
// cleared by the matcher. `resolve_names` tells admission to resolve every
// new client before it is admitted; `name_rules` makes every later mask also
// try the client's host name.
struct IpMaskFlags {
  bool resolve_names = false;
  bool name_rules = false;
};

// The flags of the process. Tests may assign a fresh value to start over.
IpMaskFlags& ProcessIpMaskFlags();

// Whether `mask` names hosts rather than addresses.
bool IsHostNameMask(std::string_view mask);

// Returns whether the client with the dotted `address` and the resolved
// `host_name` (empty when the name is unknown) matches `mask`. Evaluating a
// host-name mask sets both `flags`. An unknown host name matches no name
// mask, and an empty mask matches nothing.
bool MatchIpMask(std::string_view mask, std::string_view address, std::string_view host_name,
                 IpMaskFlags& flags);

// As above with the process-wide flags.
bool MatchIpMask(std::string_view mask, std::string_view address, std::string_view host_name);

}  // namespace tovrik
