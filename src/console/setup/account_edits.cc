#include "console/setup/account_edits.h"

#include "accounts/account_sections.h"
#include "console/setup/account_fields.h"
#include "console/setup/setup_form.h"
#include "util/ascii_case.h"
#include "util/number_scan.h"
#include "util/trim.h"

namespace tovrik {

namespace {

using nlohmann::json;

constexpr std::string_view kUserPrefix = "USER=";
constexpr size_t kMaxUserName = 49;
constexpr size_t kMaxGroupName = 99;

std::vector<SetupKeyRef> EditedRefs(std::string_view section) {
  std::vector<SetupKeyRef> refs;
  const std::string s(section);
  for (const AccountFieldDef& def : AccountFields())
    refs.push_back({s, std::string(def.key), SetupKeyRef::Scope::kKey});
  refs.push_back({s, std::string(kAccessPrefix), SetupKeyRef::Scope::kList});
  refs.push_back({s, std::string(kIpRulePrefix), SetupKeyRef::Scope::kList});
  return refs;
}

std::string QuotaBaseName(std::string_view section) {
  return "[" + std::string(section) + "]" + std::string(kQuotaKey) + " maximum";
}

json QuotaMax(const IniDocument& doc, std::string_view section) {
  std::optional<std::string_view> value = doc.Find(section, kQuotaKey);
  if (!value) return nullptr;
  return ParseQuota(*value).max;
}

bool IsPlainName(std::string_view name) {
  return !name.empty() && TrimBlanks(name) == name &&
         name.find_first_of(std::string_view("]=\r\n\0", 5)) == std::string_view::npos;
}

}  // namespace

std::string AccountSection(accounts_page::Kind kind, std::string_view name) {
  return kind == accounts_page::Kind::kUsers ? UserSection(name) : GroupSection(name);
}

std::string AccountNameProblem(accounts_page::Kind kind, std::string_view name) {
  if (!IsPlainName(name)) {
    return "a name without \"]\", \"=\" and without blanks around it";
  }
  if (kind == accounts_page::Kind::kGroups) {
    return name.size() > kMaxGroupName ? "at most 99 characters" : "";
  }
  size_t at = name.find('@');
  std::string_view user = name.substr(0, at);
  if (user.empty() || user.size() > kMaxUserName) return "a user name of 1 to 49 characters";
  if (at == std::string_view::npos) return "";
  std::string_view home = name.substr(at + 1);
  bool digits = !home.empty() && home.size() <= 9;
  for (char c : home) digits = digits && IsDigit(c);
  return digits ? "" : "after \"@\" the number of an IP home";
}

json AccountBase(const IniDocument& doc, std::string_view section) {
  json base = SetupBase(doc, EditedRefs(section));
  base[QuotaBaseName(section)] = QuotaMax(doc, section);
  return base;
}

std::vector<std::string> AccountChangedSince(const IniDocument& doc, std::string_view section,
                                             const json& base) {
  std::vector<std::string> changed = ChangedSinceLoaded(doc, base, EditedRefs(section));
  std::string quota = QuotaBaseName(section);
  auto seen = base.is_object() ? base.find(quota) : base.end();
  if (base.is_object() && (seen == base.end() || *seen != QuotaMax(doc, section)))
    changed.push_back(quota);
  return changed;
}

std::vector<std::string> HomeSectionsOf(const IniDocument& doc, std::string_view user) {
  std::vector<std::string> homes;
  const std::string prefix = UserSection(user) + "@";
  for (const std::string& section : doc.SectionNames()) {
    if (!StartsWithIgnoringCase(section, prefix)) continue;
    std::string_view number = std::string_view(section).substr(prefix.size());
    if (!number.empty() && ParseUnsigned(number)) homes.push_back(section);
  }
  return homes;
}

std::vector<IniEdit> RenameAccountEdits(const IniDocument& doc, accounts_page::Kind kind,
                                        std::string_view from, std::string_view to) {
  std::vector<IniEdit> edits = {
      IniEdit::RenameSection(AccountSection(kind, from), AccountSection(kind, to))};
  if (kind == accounts_page::Kind::kUsers) {
    if (from.find('@') != std::string_view::npos) return edits;
    const std::string old_prefix = UserSection(from);
    for (const std::string& home : HomeSectionsOf(doc, from))
      edits.push_back(
          IniEdit::RenameSection(home, UserSection(to) + home.substr(old_prefix.size())));
    return edits;
  }
  for (const std::string& section : doc.SectionNames()) {
    if (!StartsWithIgnoringCase(section, kUserPrefix)) continue;
    std::optional<std::string_view> group = doc.Find(section, "Group");
    if (group && EqualsIgnoringCase(*group, from)) {
      edits.push_back(IniEdit::Set(section, "Group", to));
    }
  }
  return edits;
}

std::vector<IniEdit> CopyAccountEdits(const IniDocument& doc, accounts_page::Kind kind,
                                      std::string_view from, std::string_view to) {
  const std::string source = AccountSection(kind, from);
  const std::string target = AccountSection(kind, to);
  std::vector<IniEdit> edits;
  for (const std::string& key : doc.KeyNames(source)) {
    if (EqualsIgnoringCase(key, "SKEYValues") || EqualsIgnoringCase(key, "RatiosCredit")) continue;
    std::string value(doc.Find(source, key).value_or(""));
    if (EqualsIgnoringCase(key, kQuotaKey)) value = std::to_string(ParseQuota(value).max) + ",0";
    edits.push_back(IniEdit::Set(target, key, value));
  }
  // A section needs a key to exist at all.
  if (edits.empty()) edits.push_back(IniEdit::Set(target, "Enable", "YES"));
  return edits;
}

}  // namespace tovrik
