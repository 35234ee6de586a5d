#include "console/setup/account_fields.h"

#include "accounts/account_sections.h"
#include "config/ini_values.h"
#include "util/ascii_case.h"
#include "util/number_scan.h"
#include "util/trim.h"

namespace tovrik {

namespace {

constexpr std::string_view kPasswordTypes[] = {"Regular password", "OTP S/KEY MD4",
                                               "OTP S/KEY MD5"};
constexpr std::string_view kRatioTypes[] = {"FilesPerSession", "BytesPerSession", "FilesOverall",
                                            "BytesOverall"};

using K = AccountFieldKind;

constexpr AccountFieldDef kFields[] = {
    {"PasswordType", K::kChoice, false, "Regular password", kPasswordTypes},
    {"ChangePassword", K::kBool, false, "NO"},
    {"Group", K::kText, true, ""},
    {"Enable", K::kBool, false, "YES"},
    {"HomeDir", K::kText, false, ""},
    {"RelPaths", K::kBool, false, "NO"},
    {"HideHidden", K::kBool, false, "NO"},
    {"LoginMesFile", K::kText, false, ""},
    {"TlsRequired", K::kBool, false, "NO"},
    {"AlwaysAllowLogin", K::kBool, false, "NO"},
    {"MaxNrUsers", K::kInt, false, "-1"},
    {"MaxUsersLoginPerIP", K::kInt, false, ""},
    {"OneLoginPerIP", K::kBool, false, "NO"},
    {"TimeOut", K::kInt, false, ""},
    {"SpeedLimit", K::kInt, false, ""},
    {"RatiosEnable", K::kBool, false, "NO"},
    {"Ratios", K::kChoice, false, "FilesPerSession", kRatioTypes},
    {"RatioUp", K::kUnsigned, false, "1"},
    {"RatioDown", K::kUnsigned, false, "1"},
    {"QuotaEnable", K::kBool, false, "NO"},
    {"Note", K::kText, false, ""},
};

bool IsOneLine(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool IsWholeNumber(std::string_view text, bool negative_allowed) {
  size_t i = (negative_allowed && !text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i)
    if (!IsDigit(text[i])) return false;
  return true;
}

const std::string_view* FindChoice(const AccountFieldDef& def, std::string_view text) {
  for (const std::string_view& choice : def.choices)
    if (EqualsIgnoringCase(choice, text)) return &choice;
  return nullptr;
}

}  // namespace

std::span<const AccountFieldDef> AccountFields() {
  return kFields;
}

std::string AccountFieldProblem(const AccountFieldDef& def, std::string_view text) {
  if (!IsOneLine(text)) return "must be one line";
  switch (def.kind) {
    case K::kBool:
      return IsTrueWord(text, true) || IsFalseWord(text) ? "" : "YES or NO";
    case K::kInt:
      return IsWholeNumber(text, true) && ParseInt(text) ? "" : "a whole number";
    case K::kUnsigned:
      return IsWholeNumber(text, false) && ParseUnsigned(text) ? "" : "a whole number from 0 up";
    case K::kChoice: {
      if (FindChoice(def, text)) return "";
      std::string list;
      for (std::string_view choice : def.choices)
        list += (list.empty() ? "" : ", ") + std::string(choice);
      return "one of " + list;
    }
    case K::kText:
      break;
  }
  return "";
}

std::string AccountFieldStored(const AccountFieldDef& def, std::string_view text) {
  if (def.kind == K::kBool) return IsTrueWord(text, true) ? "YES" : "NO";
  if (def.kind == K::kChoice) {
    if (const std::string_view* choice = FindChoice(def, text)) return std::string(*choice);
  }
  return std::string(text);
}

std::string AccessRuleProblem(std::string_view rule) {
  if (!IsOneLine(rule)) return "must be one line";
  size_t comma = rule.rfind(',');
  if (comma == std::string_view::npos) return "a path, a comma and letters";
  if (TrimBlanks(rule.substr(0, comma)).empty()) return "a path is needed";
  for (char c : rule.substr(comma + 1)) {
    if (std::string_view("RWAMDCELP").find(AsciiToUpper(c)) == std::string_view::npos)
      return "the letters are R, W, A, M, D, C, E, L and P";
  }
  return "";
}

std::string IpRuleProblem(std::string_view rule) {
  if (!IsOneLine(rule)) return "must be one line";
  if (rule.size() < 3 || (rule[0] != 'A' && rule[0] != 'D') || rule[1] != ',' ||
      TrimBlanks(rule.substr(2)).empty()) {
    return "\"A,\" (allow) or \"D,\" (deny) followed by a mask";
  }
  return "";
}

QuotaValue ParseQuota(std::string_view text) {
  QuotaValue quota;
  std::string_view rest = text;
  std::optional<int64_t> max = TakeInt64(&rest);
  if (!max || rest.empty() || rest.front() != ',') return quota;
  rest.remove_prefix(1);
  std::optional<int64_t> used = TakeInt64(&rest);
  if (!used) return quota;
  return {*max, *used};
}

AccountRole RoleOfSection(std::string_view section) {
  if (StartsWithIgnoringCase(section, "GROUP=")) return AccountRole::kGroup;
  if (EqualsIgnoringCase(section, kDefaultAccountSection)) return AccountRole::kDefault;
  std::string_view name = section.substr(section.find('=') + 1);
  size_t at = name.find('@');
  // The anonymous account inherits nothing on any IP home either.
  if (IsAnonymousUser(name.substr(0, at))) return AccountRole::kAnonymous;
  return at == std::string_view::npos ? AccountRole::kUser : AccountRole::kHome;
}

std::vector<std::string> InheritanceChain(const IniDocument& doc, std::string_view section) {
  std::vector<std::string> chain = {std::string(section)};
  AccountRole role = RoleOfSection(section);
  if (role == AccountRole::kAnonymous || role == AccountRole::kDefault) return chain;
  if (role != AccountRole::kGroup) {
    // `Group` is read with room for 99 characters, as the account store does.
    std::string group = doc.Read(section, "Group", "", 100);
    if (!group.empty()) chain.push_back(GroupSection(group));
  }
  chain.emplace_back(kDefaultAccountSection);
  return chain;
}

}  // namespace tovrik
