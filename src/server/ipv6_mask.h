// IPv6 address masks, the colon form of MatchIpMask's masks. A mask that
// holds a ":" is an IPv6 address mask, never a host-name mask, whatever
// letters (hex digits) it has. Three forms:
//
//   2001:db8::7         one address (any IPv6 text, "::" allowed)
//   2001:db8::/32       a prefix: the first 32 bits of the address (0..128)
//   2001:db8:*          groups from the start, each hex, "*" or a hex range
//   fe80:0-ff:*         "low-high"; a mask of fewer than eight groups matches
//                       every address that begins with them ("::" is not
//                       allowed in this form)
//
// IPv6 masks match IPv6 clients only: an IPv4 client, also one that reached
// a dual-stack listener, is matched in its dotted form by IPv4 masks.
//
// Pure functions; safe from any thread.
#pragma once

#include <string_view>

namespace tovrik {

// Whether `mask` is an IPv6 address mask (it holds a ":").
bool IsIpv6Mask(std::string_view mask);

// Whether the IPv6 `address` (text) matches the IPv6 `mask`. A mask that is
// none of the forms above, or an address that is not IPv6, matches nothing.
bool MatchIpv6Mask(std::string_view mask, std::string_view address);

}  // namespace tovrik
