#include "paths/path_rule_walk.h"

#include <iterator>

#include "config/numbered_list.h"
#include "paths/access_rule.h"

namespace tovrik {

bool IsPathRuleKind(uint32_t kind) {
  return (kind >= TVRK_WriteFile && kind <= TVRK_CreateDir) || kind == TVRK_AppendFile;
}

PathRuleAnswer WalkAccessRules(AccountQuery& query, std::span<const std::string> rules) {
  if (!IsPathRuleKind(query.Code)) return PathRuleAnswer::kNoRule;
  const std::string target(query.AuxText());
  PathQuery q{query.Code, target, false};
  // Only listing asks whether the target is a directory, and only a rule
  // that needs the answer looks it up; other kinds cost no file-system call.
  q.look_up_directory = q.kind == TVRK_ListDir;
  query.Result = 0;
  for (const std::string& rule : rules) {
    const RuleOutcome outcome = ApplyAccessRule(rule, q);
    if (outcome == RuleOutcome::kNotApplicable) continue;
    const bool granted = outcome == RuleOutcome::kGrants;
    query.Result = granted ? 1 : 0;
    return granted ? PathRuleAnswer::kGranted : PathRuleAnswer::kDenied;
  }
  return PathRuleAnswer::kNoRule;
}

std::vector<std::string> ReadAccessRules(const IniDocument& doc,
                                         std::span<const std::string> sections) {
  std::vector<std::string> rules;
  for (const std::string& section : sections) {
    std::vector<std::string> list = ReadNumberedList(
        doc, section, "Access", ListEnd::kMissingOrEmpty, LookupContext::kValueSize);
    rules.insert(rules.end(), std::make_move_iterator(list.begin()),
                 std::make_move_iterator(list.end()));
  }
  return rules;
}

void AnswerAccountPathRule(AccountQuery& query, const LookupContext& account) {
  WalkAccessRules(query, ReadAccessRules(account.document(), account.InheritedSections()));
}

}  // namespace tovrik
