// MatchRulePath: compares the path of an access rule with the path a query
// is about. Letter case never matters.
//
// A rule path without "*" or "?" matches the same path, or with `inherit`
// (the rule's letter P) also every path below it ("C:\ftp" covers
// "C:\ftp\a\b" but not "C:\ftpx"; "C:\" and "\" cover a whole drive). A rule
// path with wildcards is compared name by name with MatchMask, the rule's
// name as the mask; with `inherit` a target with more names than the rule
// still matches.
//
// When the paths do not match, two flags tell how they are related:
// rule_is_parent when the target lies directly in the rule's directory,
// path_is_parent when the rule's path lies directly in the target.
//
// Pure function; any thread.
#pragma once

#include <string_view>

namespace tovrik {

struct RulePathMatch {
  bool match = false;
  bool rule_is_parent = false;
  bool path_is_parent = false;

  bool operator==(const RulePathMatch&) const = default;
};

RulePathMatch MatchRulePath(std::string_view rule_path, std::string_view target, bool inherit);

}  // namespace tovrik
