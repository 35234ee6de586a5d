#include "console/setup/accounts_page.h"

#include <string_view>
#include <vector>

#include "accounts/account_sections.h"
#include "accounts/password_check.h"
#include "accounts/skey_values.h"
#include "config/global_keys.h"
#include "config/numbered_list.h"
#include "console/setup/account_edits.h"
#include "console/setup/account_fields.h"
#include "console/setup/setup_form.h"
#include "server/ip_home.h"
#include "util/ascii_case.h"

namespace tovrik::accounts_page {

namespace {

using nlohmann::json;

constexpr size_t kValueSize = 512;

bool IsUsersSection(std::string_view section) {
  return StartsWithIgnoringCase(section, "USER=");
}

// The sections the page lists: for users the default account first (even
// when the file has none), then every USER= section in file order; for
// groups every GROUP= section.
std::vector<std::string> ListedSections(const IniDocument& doc, Kind kind) {
  std::vector<std::string> sections;
  if (kind == Kind::kUsers) sections.emplace_back(kDefaultAccountSection);
  for (const std::string& section : doc.SectionNames()) {
    bool wanted = kind == Kind::kUsers ? IsUsersSection(section) &&
                                             !EqualsIgnoringCase(section, kDefaultAccountSection)
                                       : StartsWithIgnoringCase(section, "GROUP=");
    if (wanted) sections.push_back(section);
  }
  return sections;
}

const char* RoleName(AccountRole role) {
  switch (role) {
    case AccountRole::kDefault:
      return "default";
    case AccountRole::kAnonymous:
      return "anonymous";
    case AccountRole::kHome:
      return "home";
    case AccountRole::kGroup:
      return "group";
    case AccountRole::kUser:
      break;
  }
  return "user";
}

std::vector<std::string> ReadList(const IniDocument& doc, const std::string& section,
                                  std::string_view prefix) {
  return ReadNumberedList(doc, section, prefix, ListEnd::kMissingOrEmpty, kValueSize);
}

// Where each key's value would come from if the account's own section left
// it unset: {key: {"value", "from"}} for the keys a later section sets.
json InheritedValues(const IniDocument& doc, const std::vector<std::string>& chain) {
  json inherited = json::object();
  auto put = [&](std::string_view key) {
    for (size_t i = 1; i < chain.size(); ++i) {
      std::string value = doc.Read(chain[i], key, "", kValueSize);
      if (value.empty()) continue;
      if (key == kQuotaKey) value = std::to_string(ParseQuota(value).max);
      inherited[std::string(key == kQuotaKey ? kQuotaField : key)] = {{"value", value},
                                                                      {"from", chain[i]}};
      return;
    }
  };
  for (const AccountFieldDef& def : AccountFields())
    if (def.key != "Group") put(def.key);  // read from the account's own section only
  put(kQuotaKey);
  return inherited;
}

json InheritedRules(const IniDocument& doc, const std::vector<std::string>& chain,
                    std::string_view prefix) {
  json rules = json::array();
  for (size_t i = 1; i < chain.size(); ++i)
    for (const std::string& rule : ReadList(doc, chain[i], prefix))
      rules.push_back({{"rule", rule}, {"from", chain[i]}});
  return rules;
}

// Whether a password is set and where: the account's own section, its
// group, the default account (for every account, the anonymous one too,
// as the account store looks it up). Never the value.
json PasswordInfo(const IniDocument& doc, const std::string& section) {
  std::vector<std::string> chain = {section};
  if (RoleOfSection(section) != AccountRole::kGroup) {
    std::optional<std::string_view> group = doc.Find(section, "Group");
    if (group) chain.push_back(GroupSection(*group));
  }
  if (!EqualsIgnoringCase(section, kDefaultAccountSection))
    chain.emplace_back(kDefaultAccountSection);
  for (const std::string& from : chain) {
    std::optional<std::string_view> stored = doc.Find(from, "Password");
    if (stored) {
      return {{"set", true}, {"own", from == section}, {"from", from}, {"empty", stored->empty()}};
    }
  }
  return {{"set", false}, {"own", false}, {"from", nullptr}, {"empty", false}};
}

json OtpInfo(const IniDocument& doc, const std::string& section) {
  std::optional<std::string_view> stored = doc.Find(section, "SKEYValues");
  if (!stored) return nullptr;
  SkeyState state;
  if (ParseSkeyValues(*stored, &state) < 5) return {{"valid", false}};
  return {{"valid", true}, {"sequence", state.sequence}, {"seed", state.seed}};
}

json AccountJson(const IniDocument& doc, const std::string& section) {
  std::vector<std::string> chain = InheritanceChain(doc, section);
  AccountRole role = RoleOfSection(section);
  json values = json::object();
  for (const AccountFieldDef& def : AccountFields())
    values[std::string(def.key)] = doc.Read(section, def.key, "", kValueSize);
  std::optional<std::string_view> quota = doc.Find(section, kQuotaKey);
  bool has_quota = quota && !quota->empty();
  values[std::string(kQuotaField)] = has_quota ? std::to_string(ParseQuota(*quota).max) : "";
  std::string name = section.substr(section.find('=') + 1);
  json home = nullptr;
  if (role == AccountRole::kHome) home = name.substr(name.find('@') + 1);
  std::optional<std::string_view> credit = doc.Find(section, "RatiosCredit");
  return {{"name", name},
          {"section", section},
          {"role", RoleName(role)},
          {"home", home},
          {"present", doc.HasSection(section)},
          {"chain", chain},
          {"values", values},
          {"inherited", InheritedValues(doc, chain)},
          {"access", ReadList(doc, section, kAccessPrefix)},
          {"access_inherited", InheritedRules(doc, chain, kAccessPrefix)},
          {"ip", ReadList(doc, section, kIpRulePrefix)},
          {"ip_inherited", InheritedRules(doc, chain, kIpRulePrefix)},
          {"password", PasswordInfo(doc, section)},
          {"otp", OtpInfo(doc, section)},
          {"credit", credit ? json(std::string(*credit)) : json(nullptr)},
          {"quota_used", has_quota ? json(ParseQuota(*quota).used) : json(nullptr)},
          {"base", AccountBase(doc, section)}};
}

json Homes(const IniDocument& doc) {
  json homes = json::array();
  for (const std::string& key : doc.KeyNames(kIpHomesSection)) {
    std::optional<RIPHomeStr> home = ParseIpHome(key, doc.Read(kIpHomesSection, key, ""));
    if (home) homes.push_back({{"number", home->index}, {"address", home->address}});
  }
  return homes;
}

}  // namespace

AccountPasswordSettings PasswordSettingsOf(const IniDocument& doc) {
  GlobalSettings settings = LoadGlobalSettings(doc);
  return {settings.encrypt_passwords, settings.yescrypt_passwords(), settings.passphrase_key};
}

json Load(const IniDocument& doc, Kind kind, const AccountPasswordSettings& passwords) {
  json accounts = json::array();
  for (const std::string& section : ListedSections(doc, kind))
    accounts.push_back(AccountJson(doc, section));
  json groups = json::array();
  for (const std::string& section : ListedSections(doc, Kind::kGroups))
    groups.push_back(section.substr(section.find('=') + 1));
  json defaults = json::object();
  for (const AccountFieldDef& def : AccountFields())
    defaults[std::string(def.key)] = std::string(def.built_in);
  return {{"page", kind == Kind::kUsers ? "users" : "groups"},
          {"accounts", accounts},
          {"groups", groups},
          {"homes", Homes(doc)},
          {"defaults", defaults},
          {"passwords", {{"encrypted", passwords.encrypted}, {"yescrypt", passwords.yescrypt}}}};
}

}  // namespace tovrik::accounts_page
