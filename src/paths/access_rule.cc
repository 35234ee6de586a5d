#include "paths/access_rule.h"

#include <string>

#include "accounts/account_query.h"
#include "paths/match_rule_path.h"
#include "paths/path_text.h"
#include "platform/files/config_path.h"
#include "platform/files/file_info.h"
#include "util/ascii_case.h"

namespace tovrik {

namespace {

struct SplitRule {
  std::string path;
  std::string letters;  // upper case
};

bool Split(std::string_view rule, SplitRule* out) {
  const size_t comma = rule.rfind(',');
  if (comma == std::string_view::npos || comma == 0) return false;
  out->path = platform::ConfigRulePathToWindows(std::string(rule.substr(0, comma)));
  out->letters.clear();
  for (char c : rule.substr(comma + 1)) out->letters += AsciiToUpper(c);
  return true;
}

bool Has(std::string_view letters, char letter) {
  return letters.find(letter) != std::string_view::npos;
}

bool IsFileKind(uint32_t kind) {
  return kind == TVRK_ReadFile || kind == TVRK_WriteFile || kind == TVRK_AppendFile ||
         kind == TVRK_ModifyFile || kind == TVRK_ExecProg;
}

bool IsDirectoryListing(const PathQuery& q) {
  return q.kind == TVRK_ListDir && q.TargetIsDirectory();
}

// The part of the query's path the rule is compared with. A directory to be
// created is judged by the rules of the directory that will hold it, the
// same parent as everywhere else (a root keeps its "\": "C:\new" is created
// in "C:\", "\a\new" in "\a").
std::string_view RuleTarget(std::string_view rule_path, const PathQuery& q) {
  std::string_view target = q.target;
  if (rule_path[0] == '\\') {
    target.remove_prefix(2);
  } else if (rule_path.find('\\') == std::string_view::npos) {
    target = LastComponent(target);
  }
  if (q.kind == TVRK_CreateDir && target.find('\\') != std::string_view::npos) {
    target = ParentPath(target);
  }
  return target;
}

// Whether a rule that does not match the target still speaks for it.
bool AppliesWithoutMatch(const RulePathMatch& m, std::string_view letters, const PathQuery& q) {
  if (q.kind == TVRK_DeleteDir || q.kind == TVRK_CreateDir) return false;
  const bool lists_directory = IsDirectoryListing(q);
  if (Has(letters, 'P')) {
    return (q.kind == TVRK_ChangeDir || lists_directory) && m.path_is_parent &&
           HasGrantingLetter(letters);
  }
  if (IsFileKind(q.kind)) return m.rule_is_parent;
  if (q.kind == TVRK_ChangeDir) return m.path_is_parent && HasGrantingLetter(letters);
  if (q.kind == TVRK_ListDir) {
    return m.rule_is_parent || (lists_directory && m.path_is_parent && HasGrantingLetter(letters));
  }
  return false;
}

}  // namespace

bool PathQuery::TargetIsDirectory() const {
  if (look_up_directory) {
    target_is_directory = platform::IsExistingDirectory(std::string(target));
    look_up_directory = false;
  }
  return target_is_directory;
}

RuleOutcome ApplyAccessRule(std::string_view rule, const PathQuery& query) {
  SplitRule split;
  if (!Split(rule, &split) || query.target.size() < 3) return RuleOutcome::kNotApplicable;
  const std::string_view target = RuleTarget(split.path, query);
  const RulePathMatch m = MatchRulePath(split.path, target, Has(split.letters, 'P'));
  if (!m.match && !AppliesWithoutMatch(m, split.letters, query)) {
    return RuleOutcome::kNotApplicable;
  }
  // Listing a directory is decided by a rule that speaks about listing (or
  // denies outright); a rule about other rights lets later rules decide.
  if (!Has(split.letters, 'L') && HasGrantingLetter(split.letters) && IsDirectoryListing(query)) {
    return RuleOutcome::kNotApplicable;
  }
  return LettersGrant(split.letters, query.kind) ? RuleOutcome::kGrants : RuleOutcome::kDenies;
}

}  // namespace tovrik
