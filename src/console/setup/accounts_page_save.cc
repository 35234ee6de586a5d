// The writing half of the Users and Groups pages: a save of one account's
// form, and the operations rename, copy and delete.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/account_sections.h"
#include "accounts/password_check.h"
#include "accounts/skey_values.h"
#include "config/ini_values.h"
#include "config/numbered_list.h"
#include "console/setup/account_edits.h"
#include "console/setup/account_fields.h"
#include "console/setup/accounts_page.h"
#include "console/setup/setup_form.h"
#include "platform/clock.h"
#include "util/ascii_case.h"
#include "util/number_scan.h"
#include "util/trim.h"

namespace tovrik::accounts_page {

namespace {

using nlohmann::json;

struct AccountForm {
  std::string section;
  const IniDocument& doc;
  std::vector<IniEdit> edits;
};

// The stored text already says what the form says: the same text, or for a
// boolean any word of the same truth.
bool SameValue(const AccountFieldDef& def, std::string_view stored, std::string_view text) {
  stored = TrimBlanks(stored);
  if (stored == text) return true;
  if (def.kind != AccountFieldKind::kBool) return false;
  bool word = IsTrueWord(stored, true) || IsFalseWord(stored);
  return word && IsTrueWord(stored, true) == IsTrueWord(text, true);
}

void ParsePlainKeys(FormReader& form, Kind kind, AccountForm* out) {
  for (const AccountFieldDef& def : AccountFields()) {
    if (def.users_only && kind == Kind::kGroups) continue;
    std::string text(TrimBlanks(form.Text(def.key)));
    std::optional<std::string_view> stored = out->doc.Find(out->section, def.key);
    if (text.empty()) {
      // "Key=" is unset already; the line is left as it was written.
      if (stored && !TrimBlanks(*stored).empty())
        out->edits.push_back(IniEdit::DeleteKey(out->section, def.key));
      continue;
    }
    // A value written by hand that the page sends back unchanged is kept,
    // even when the page itself would not take it.
    if (stored && SameValue(def, *stored, text)) continue;
    std::string problem = AccountFieldProblem(def, text);
    if (!problem.empty()) {
      form.Fail(def.key, problem);
      continue;
    }
    out->edits.push_back(IniEdit::Set(out->section, def.key, AccountFieldStored(def, text)));
  }
}

void ParseQuota(FormReader& form, AccountForm* out) {
  std::string text(TrimBlanks(form.Text(kQuotaField)));
  std::optional<std::string_view> stored = out->doc.Find(out->section, kQuotaKey);
  if (text.empty()) {
    if (stored && !TrimBlanks(*stored).empty())
      out->edits.push_back(IniEdit::DeleteKey(out->section, kQuotaKey));
    return;
  }
  bool digits = text.size() <= 18;
  for (char c : text) digits = digits && IsDigit(c);
  if (!digits) {
    form.Fail(kQuotaField, "a number of bytes (empty: no quota of its own)");
    return;
  }
  QuotaValue now = stored ? tovrik::ParseQuota(*stored) : QuotaValue{};
  int64_t max = *ParseInt64(text);
  if (stored && now.max == max) return;
  out->edits.push_back(
      IniEdit::Set(out->section, kQuotaKey, std::to_string(max) + "," + std::to_string(now.used)));
}

void ParseRules(FormReader& form, std::string_view field, std::string_view prefix,
                std::string (*problem_of)(std::string_view), AccountForm* out) {
  std::vector<std::string> rules;
  for (const std::string& line : form.Lines(field)) {
    std::string rule(TrimBlanks(line));
    if (rule.empty()) continue;
    std::string problem = problem_of(rule);
    if (!problem.empty()) {
      form.Fail(field,
                "rule " + std::to_string(rules.size() + 1) + " (\"" + rule + "\"): " + problem);
      return;
    }
    rules.push_back(rule);
  }
  if (rules == ReadNumberedList(out->doc, out->section, prefix)) return;
  for (IniEdit& edit :
       NumberedListEdits(out->doc, out->section, prefix, rules, ListScope::kSharedSection))
    out->edits.push_back(std::move(edit));
}

// The first value of `key` along the account's inheritance, as it is now.
std::string Inherited(const IniDocument& doc, const std::string& section, std::string_view key) {
  for (const std::string& from : InheritanceChain(doc, section)) {
    std::string value = doc.Read(from, key, "", 512);
    if (!value.empty()) return value;
  }
  return {};
}

// The stored password as the account store looks it up.
std::optional<std::string> StoredPassword(const IniDocument& doc, const std::string& section) {
  std::vector<std::string> chain = {section};
  if (std::optional<std::string_view> group = doc.Find(section, "Group"))
    chain.push_back(GroupSection(*group));
  chain.emplace_back(kDefaultAccountSection);
  for (const std::string& from : chain)
    if (std::optional<std::string_view> stored = doc.Find(from, "Password"))
      return std::string(*stored);
  return std::nullopt;
}

bool OptionalBool(const json& values, const char* field) {
  auto it = values.find(field);
  return it != values.end() && it->is_boolean() && it->get<bool>();
}

void ParsePassword(FormReader& form, const json& values, const AccountPasswordSettings& passwords,
                   int64_t now, AccountForm* out) {
  std::string type_text(TrimBlanks(form.Text("PasswordType")));
  if (type_text.empty()) type_text = Inherited(out->doc, out->section, "PasswordType");
  PasswordType type = ParsePasswordType(type_text);
  std::optional<OtpHash> otp = OtpHashOf(type);
  std::string fresh;
  if (auto it = values.find("NewPassword"); it != values.end() && it->is_string())
    fresh = it->get<std::string>();
  if (fresh.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
    form.Fail("NewPassword", "must be one line");
    return;
  }
  if (!fresh.empty()) {
    std::optional<std::string> stored =
        StoredPasswordFor(type, fresh, passwords.encrypted, passwords.passphrase_key,
                          NewPasswordSalt(passwords.yescrypt));
    if (!stored) {
      form.Fail("NewPassword", "could not be encrypted");
      return;
    }
    out->edits.push_back(IniEdit::Set(out->section, "Password", *stored));
    // A new pass phrase makes the next challenge start a new chain.
    if (otp) out->edits.push_back(IniEdit::DeleteKey(out->section, "SKEYValues"));
  } else if (OptionalBool(values, "ClearPassword")) {
    out->edits.push_back(IniEdit::DeleteKey(out->section, "Password"));
  }
  if (!otp || !OptionalBool(values, "ReinitOtp")) return;
  std::string phrase = fresh;
  if (phrase.empty()) {
    std::optional<std::string> stored = StoredPassword(out->doc, out->section);
    phrase = OtpPhraseFromStored(stored, passwords.encrypted, passwords.passphrase_key);
  }
  if (phrase.empty()) {
    form.Fail("ReinitOtp", "the account has no pass phrase to start a chain from");
    return;
  }
  SkeyState old;
  ParseSkeyValues(out->doc.Read(out->section, "SKEYValues", ""), &old);
  SkeyState chain = OtpNewChain(*otp, phrase, old, static_cast<std::time_t>(now));
  out->edits.push_back(IniEdit::Set(out->section, "SKEYValues", FormatSkeyValues(chain)));
}

ConsoleAnswer WriteAndAnswer(IniFile& file, const std::vector<IniEdit>& edits,
                             const AccountsPageEffects& effects, const std::string& account) {
  if (!file.Apply(edits)) {
    return SetupJson(500, {{"error", "the configuration file could not be written"}});
  }
  if (effects.accounts_changed) effects.accounts_changed();
  return SetupJson(200, {{"ok", true}, {"account", account}});
}

ConsoleAnswer SaveAccount(IniFile& file, const IniDocument& doc, const json& body, Kind kind,
                          const std::string& account, const AccountsPageEffects& effects) {
  SaveRequest request;
  ConsoleAnswer refusal;
  if (!ReadSaveRequest(body, &request, &refusal)) return refusal;
  const std::string section = AccountSection(kind, account);
  auto create_field = body.find("create");
  bool create =
      create_field != body.end() && create_field->is_boolean() && create_field->get<bool>();
  if (create) {
    std::string problem = AccountNameProblem(kind, account);
    if (!problem.empty()) return FieldErrorAnswer({"name", problem});
    if (doc.HasSection(section)) {
      return SetupJson(409, {{"error", "there is already an account " + account}});
    }
  } else {
    std::vector<std::string> changed = AccountChangedSince(doc, section, *request.base);
    if (!changed.empty()) return ChangedOnDiskAnswer(changed);
  }
  FormReader form(*request.values);
  AccountForm out{section, doc, {}};
  ParsePlainKeys(form, kind, &out);
  ParseQuota(form, &out);
  ParseRules(form, "Access", kAccessPrefix, AccessRuleProblem, &out);
  ParseRules(form, "IP", kIpRulePrefix, IpRuleProblem, &out);
  AccountPasswordSettings passwords =
      effects.password_settings ? effects.password_settings() : PasswordSettingsOf(doc);
  int64_t now = effects.now ? effects.now() : platform::ProcessClock().WallTime();
  ParsePassword(form, *request.values, passwords, now, &out);
  if (form.error()) return FieldErrorAnswer(*form.error());
  if (create) {
    bool sets = false;
    for (const IniEdit& edit : out.edits) sets = sets || (edit.key && edit.value);
    if (!sets) out.edits.push_back(IniEdit::Set(section, "Enable", "YES"));
  }
  return WriteAndAnswer(file, out.edits, effects, account);
}

ConsoleAnswer Operate(IniFile& file, const IniDocument& doc, const json& body, Kind kind,
                      const std::string& action, const std::string& account,
                      const AccountsPageEffects& effects) {
  const std::string section = AccountSection(kind, account);
  auto base = body.find("base");
  if (base == body.end()) return SetupJson(400, {{"error", "base required"}});
  if (!doc.HasSection(section)) {
    return SetupJson(409, {{"error", "the account " + account + " is not in the file any more"}});
  }
  std::vector<std::string> changed = AccountChangedSince(doc, section, *base);
  if (!changed.empty()) return ChangedOnDiskAnswer(changed);
  if (action == "delete") {
    return WriteAndAnswer(file, {IniEdit::DeleteSection(section)}, effects, account);
  }
  auto to_field = body.find("to");
  std::string to =
      to_field != body.end() && to_field->is_string() ? to_field->get<std::string>() : "";
  std::string problem = AccountNameProblem(kind, to);
  if (!problem.empty()) return FieldErrorAnswer({"name", problem});
  bool same_account = EqualsIgnoringCase(to, account) && action == "rename";
  if (doc.HasSection(AccountSection(kind, to)) && !same_account) {
    return SetupJson(409, {{"error", "there is already an account " + to}});
  }
  if (action == "copy")
    return WriteAndAnswer(file, CopyAccountEdits(doc, kind, account, to), effects, to);
  if (RoleOfSection(section) == AccountRole::kDefault) {
    return FieldErrorAnswer({"name", "the default account keeps its name"});
  }
  // A user takes its per-IP-home sections along: none of them may land on a
  // section that is there already.
  for (const std::string& home :
       kind == Kind::kUsers ? HomeSectionsOf(doc, account) : std::vector<std::string>()) {
    std::string moved = UserSection(to) + home.substr(UserSection(account).size());
    if (doc.HasSection(moved) && !same_account)
      return SetupJson(409, {{"error", "there is already an account " + moved.substr(5)}});
  }
  return WriteAndAnswer(file, RenameAccountEdits(doc, kind, account, to), effects, to);
}

}  // namespace

ConsoleAnswer Save(IniFile& file, const json& body, Kind kind, const AccountsPageEffects& effects) {
  std::shared_ptr<const IniDocument> doc = file.Snapshot();
  auto action_field = body.find("action");
  std::string action = "save";
  if (action_field != body.end()) {
    if (!action_field->is_string()) return SetupJson(400, {{"error", "unknown action"}});
    action = action_field->get<std::string>();
  }
  auto account_field = body.find("account");
  if (account_field == body.end() || !account_field->is_string() ||
      account_field->get<std::string>().empty()) {
    return SetupJson(400, {{"error", "account required"}});
  }
  std::string account = account_field->get<std::string>();
  if (action == "save") return SaveAccount(file, *doc, body, kind, account, effects);
  if (action == "rename" || action == "copy" || action == "delete")
    return Operate(file, *doc, body, kind, action, account, effects);
  return SetupJson(400, {{"error", "unknown action"}});
}

}  // namespace tovrik::accounts_page
