/*
 * Decides whether an access rule's path covers a target path. It compares the paths whole and
 * ignoring case, or name by name with masks when the rule has wildcards. Besides a match, the
 * result tells whether the rule is the target's parent or the target is the rule's parent, which
 * rules that speak for neighbouring paths need.
 */
#include "paths/match_rule_path.h"

#include <algorithm>
#include <vector>

#include "paths/path_text.h"
#include "util/ascii_case.h"
#include "util/match_mask.h"

namespace tovrik {

namespace {

bool HasWildcards(std::string_view path) {
  return path.find_first_of("*?") != std::string_view::npos;
}

// The path a covering rule stands for: "C:\" covers what begins with "C:",
// "\" what begins with nothing at all.
std::string_view CoveringBase(std::string_view rule_path) {
  if (rule_path == "\\") return {};
  if (rule_path.size() == 3 && HasDriveLetter(rule_path) && rule_path[2] == '\\') {
    return rule_path.substr(0, 2);
  }
  return rule_path;
}

RulePathMatch MatchPlain(std::string_view rule_path, std::string_view target, bool inherit) {
  RulePathMatch m;
  if (inherit) {
    const std::string_view base = CoveringBase(rule_path);
    // The prefix must end at a separator: "C:\ftp" covers "C:\ftp\pub" but not "C:\ftpx". A "C:\"
    // rule is cut to "C:" and covers "C:\x" because index 2 holds the "\".
    m.match = StartsWithIgnoringCase(target, base) &&
              (target.size() == base.size() || target[base.size()] == '\\');
  } else {
    m.match = EqualsIgnoringCase(rule_path, target);
  }
  // The parent relations are worked out only on a miss.
  if (!m.match) {
    m.rule_is_parent = EqualsIgnoringCase(ParentPath(target), rule_path);
    m.path_is_parent = EqualsIgnoringCase(ParentPath(rule_path), target);
  }
  return m;
}

// Names between "\" separators; empty names (a root's "\", doubled "\") are
// not names.
std::vector<std::string_view> SplitNames(std::string_view path) {
  std::vector<std::string_view> names;
  while (!path.empty()) {
    const size_t end = std::min(path.find('\\'), path.size());
    if (end > 0) names.push_back(path.substr(0, end));
    path.remove_prefix(end == path.size() ? end : end + 1);
  }
  return names;
}

RulePathMatch MatchWildcards(std::string_view rule_path, std::string_view target, bool inherit) {
  const std::vector<std::string_view> rule = SplitNames(rule_path);
  const std::vector<std::string_view> names = SplitNames(target);
  const size_t common = std::min(rule.size(), names.size());
  // A name that differs within the shared depth rules out every relation, so all flags stay false.
  for (size_t i = 0; i < common; ++i) {
    if (!MatchMask(names[i], rule[i])) return {};
  }
  RulePathMatch m;
  if (rule.size() <= names.size()) {
    // For rule "C:\*\pub" against "C:\ftp\pub\x": the first three names match and the target has
    // four. It matches with inheritance; otherwise it only reports the rule as the parent.
    m.match = inherit || rule.size() == names.size();
    m.rule_is_parent = !m.match && names.size() == rule.size() + 1;
  } else {
    m.path_is_parent = rule.size() == names.size() + 1;
  }
  return m;
}

}  // namespace

RulePathMatch MatchRulePath(std::string_view rule_path, std::string_view target, bool inherit) {
  return HasWildcards(rule_path) ? MatchWildcards(rule_path, target, inherit)
                                 : MatchPlain(rule_path, target, inherit);
}

}  // namespace tovrik
