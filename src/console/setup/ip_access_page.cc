#include "console/setup/ip_access_page.h"

#include <string>
#include <vector>

#include "config/numbered_list.h"
#include "console/setup/setup_form.h"

namespace tovrik::ip_access_page {

namespace {

using nlohmann::json;

constexpr std::string_view kSection = "IP-ACCESS";
constexpr std::string_view kPrefix = "IP";
constexpr char kField[] = "IP-ACCESS";

std::vector<SetupKeyRef> EditedKeys() {
  return {{std::string(kSection), std::string(kPrefix), SetupKeyRef::Scope::kList}};
}

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string_view MaskOf(std::string_view rule) {
  return rule.size() >= 2 ? rule.substr(2) : std::string_view();
}

json HostNameFlags(const std::vector<std::string>& rules) {
  json flags = json::array();
  for (const std::string& rule : rules) flags.push_back(IsHostNameMask(MaskOf(rule)));
  return flags;
}

// "A," or "D," and a mask that is not blank, on one line.
bool IsWellFormedRule(std::string_view rule) {
  if (rule.size() < 3 || (rule[0] != 'A' && rule[0] != 'D') || rule[1] != ',') return false;
  std::string_view mask = MaskOf(rule);
  if (mask.find_first_not_of(" \t") == std::string_view::npos) return false;
  return mask.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

}  // namespace

bool IsHostNameMask(std::string_view mask) {
  for (size_t i = 1; i < mask.size(); ++i)
    if (IsLetter(mask[i])) return true;
  return false;
}

json Load(const IniDocument& doc) {
  std::vector<std::string> rules = ReadNumberedList(doc, kSection, kPrefix);
  return {{"page", "ip-access"},
          {"values", {{kField, rules}}},
          {"info",
           {{kField,
             {{"section", kSection},
              {"present", doc.HasSection(kSection)},
              {"default", json::array()},
              {"restart", false},
              {"host_names", HostNameFlags(rules)}}}}},
          {"base", SetupBase(doc, EditedKeys())}};
}

ConsoleAnswer Save(IniFile& file, const json& body, const IpAccessPageEffects& effects) {
  std::shared_ptr<const IniDocument> doc = file.Snapshot();
  SaveRequest request;
  ConsoleAnswer refusal;
  if (!ReadSaveRequest(body, &request, &refusal)) return refusal;
  const json& values = *request.values;
  const json& base = *request.base;
  std::vector<std::string> changed = ChangedSinceLoaded(*doc, base, EditedKeys());
  if (!changed.empty()) return ChangedOnDiskAnswer(changed);

  FormReader form(values);
  std::vector<std::string> rules = form.Lines(kField);
  for (size_t i = 0; i < rules.size() && !form.error(); ++i) {
    if (!IsWellFormedRule(rules[i])) {
      form.Fail(kField, "rule " + std::to_string(i + 1) + " (\"" + rules[i] +
                            "\") is not \"A,\" (allow) or \"D,\" (deny) followed by a mask");
    }
  }
  if (form.error()) return FieldErrorAnswer(*form.error());
  if (!WriteNumberedList(file, kSection, kPrefix, rules, ListScope::kSharedSection)) {
    return SetupJson(500, {{"error", "the configuration file could not be written"}});
  }
  if (effects.reload_accounts) effects.reload_accounts();
  return SetupJson(200, {{"ok", true}, {"host_names", HostNameFlags(rules)}});
}

}  // namespace tovrik::ip_access_page
