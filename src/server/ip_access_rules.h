// The global IP access rules: the values of IP1, IP2, ... of section
// IP-ACCESS, each "A,<mask>" (allow) or "D,<mask>" (deny), tried in order.
// Reading the section is the account store's job; this walks the values.
//
// Main thread only (matching may set the process-wide IpMaskFlags).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/match_ip_mask.h"

namespace tovrik {

enum class IpRuleKind { kAllow, kDeny };

struct IpAccessRule {
  IpRuleKind kind = IpRuleKind::kAllow;
  std::string_view mask;  // points into the value it was parsed from
};

// Parses one rule value; nothing when it does not start with "A," or "D,".
std::optional<IpAccessRule> ParseIpAccessRule(std::string_view value);

struct IpAccessAnswer {
  bool allowed = false;
  // Set when no usable rule exists: the address is allowed only because
  // nothing was configured, and the client-check plugins still decide.
  bool by_default = false;
};

// The first rule whose mask matches decides; no match denies; no usable rule
// at all (values of another form are skipped) allows by default.
IpAccessAnswer CheckGlobalIpAccess(const std::vector<std::string>& rule_values,
                                   std::string_view address, std::string_view host_name,
                                   IpMaskFlags& flags);

}  // namespace tovrik
