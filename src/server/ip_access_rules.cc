/*
 * Splits each rule value into allow or deny plus a mask, and returns the verdict of the first rule
 * whose mask matches the client.
 */
#include "server/ip_access_rules.h"

namespace tovrik {

std::optional<IpAccessRule> ParseIpAccessRule(std::string_view value) {
  // "A," alone yields an empty mask, which matches nothing.
  if (value.size() < 2 || value[1] != ',') return std::nullopt;
  if (value[0] == 'A') return IpAccessRule{IpRuleKind::kAllow, value.substr(2)};
  if (value[0] == 'D') return IpAccessRule{IpRuleKind::kDeny, value.substr(2)};
  return std::nullopt;
}

IpAccessAnswer CheckGlobalIpAccess(const std::vector<std::string>& rule_values,
                                   std::string_view address, std::string_view host_name,
                                   IpMaskFlags& flags) {
  bool any_rule = false;
  for (const std::string& value : rule_values) {
    const std::optional<IpAccessRule> rule = ParseIpAccessRule(value);
    if (!rule) continue;
    any_rule = true;
    if (MatchIpMask(rule->mask, address, host_name, flags)) {
      return IpAccessAnswer{rule->kind == IpRuleKind::kAllow, false};
    }
  }
  // When usable rules exist but none matched, the answer is {false, false}; when none is usable,
  // it is {true, true}.
  return IpAccessAnswer{!any_rule, !any_rule};
}

}  // namespace tovrik
