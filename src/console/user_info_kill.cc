#include "console/user_info_kill.h"

#include "config/numbered_list.h"

namespace tovrik {

namespace {
constexpr char kAccessSection[] = "IP-ACCESS";
constexpr char kRulePrefix[] = "IP";
constexpr char kAllowAll[] = "A,*.*.*.*";
}  // namespace

std::vector<IniEdit> KillEdits(const IniDocument& doc, const KillSettings& kill) {
  std::vector<IniEdit> edits;
  if (kill.block && !kill.address.empty()) {
    std::vector<std::string> rules =
        ReadNumberedList(doc, kAccessSection, kRulePrefix, ListEnd::kMissing);
    const bool had_rules = !rules.empty();
    rules.insert(rules.begin(), "D," + kill.address);
    if (!had_rules) rules.emplace_back(kAllowAll);
    edits = NumberedListEdits(doc, kAccessSection, kRulePrefix, rules, ListScope::kSharedSection);
  }
  if (kill.disable && !kill.user_name.empty())
    edits.push_back(IniEdit::Set("USER=" + kill.user_name, "Enable", "NO"));
  return edits;
}

bool WriteKillSettings(IniFile& file, const KillSettings& kill) {
  std::vector<IniEdit> edits = KillEdits(*file.Snapshot(), kill);
  if (edits.empty()) return false;
  return file.Apply(edits);
}

}  // namespace tovrik
