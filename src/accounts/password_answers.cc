// The password answers: the stored forms and checks are in password_check.h
// and skey_values.h; this is where they meet the configuration file.
#include "accounts/des_crypt.h"
#include "accounts/login_refusal.h"
#include "accounts/password_check.h"
#include "accounts/query_answers.h"
#include "accounts/skey_values.h"
#include "log/string_table.h"
#include "log/text_ids.h"

namespace tovrik {

namespace {

PasswordType TypeOf(const LookupContext& account) {
  // An unset key reads as an empty string, which ParsePasswordType takes as regular.
  return ParsePasswordType(account.LookupKey("PasswordType").value_or(""));
}

std::optional<std::string_view> View(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return std::string_view(*text);
}

// A response counts only once its use is on record: an accepted one-time
// password whose state could not be written would stay valid for a replay.
bool CheckOtpLogin(QueryEnv& env, OtpHash hash, std::string_view response) {
  // A missing SKEYValues key is passed on as empty text.
  const std::optional<std::string> skey = env.account.LookupKey("SKEYValues");
  OtpCheck check = CheckOtpResponse(hash, skey.value_or(""), response, env.query.SessionId);
  // Without a state to write back, the response is refused outright, before anything is written.
  if (!check.skey_values) return false;
  const bool written = env.account.WriteOwn("SKEYValues", *check.skey_values);
  // Even a refused response writes its returned state, so the record changes whichever way the
  // check goes.
  return check.accepted && written;
}

}  // namespace

// The answer; a refusal also records its reason (login_refusal.h).
bool PasswordAccepted(QueryEnv& env) {
  const std::string_view given = env.query.AuxText();
  auto refuse = [](LoginRefusal reason) {
    SetLastLoginRefusal(reason);
    return false;
  };
  if (env.account.LookupBool("Enable") == false) return refuse(LoginRefusal::kDisabled);
  if (env.account.anonymous()) {
    // With the check turned off, any anonymous password is accepted.
    if (!env.passwords.check_anon_pass || CheckAnonPass(given)) return true;
    return refuse(LoginRefusal::kBadAnonymousPassword);
  }
  const PasswordType type = TypeOf(env.account);
  if (std::optional<OtpHash> hash = OtpHashOf(type)) {
    // The || makes refuse run only when CheckOtpLogin fails; refuse always returns false.
    return CheckOtpLogin(env, *hash, given) || refuse(LoginRefusal::kOtpFailed);
  }
  const std::optional<std::string> stored = env.account.LookupPassword();
  if (CheckRegularPassword(View(stored), given, env.passwords.encrypted)) return true;
  // A failed check on an account whose own section is absent is reported as an unknown user
  // instead.
  const bool known = env.account.document().HasSection(env.account.own_section());
  return refuse(known ? LoginRefusal::kWrongPassword : LoginRefusal::kUnknownUser);
}

void AnswerPassword(QueryEnv& env, std::string_view) {
  // Cleared first, so a stale reason from an earlier query is not left behind when this one
  // succeeds.
  SetLastLoginRefusal(LoginRefusal::kNone);
  env.query.Result = PasswordAccepted(env) ? 1 : 0;
}

void AnswerVerifyPasswd(QueryEnv& env, std::string_view) {
  // Anonymous accounts leave Result at 0.
  if (env.account.anonymous()) return;
  const std::optional<std::string> stored = env.account.LookupPassword();
  const bool ok = VerifyCurrentPassword(TypeOf(env.account), View(stored), env.query.AuxText(),
                                        env.passwords.encrypted, env.passwords.passphrase_key);
  env.query.Result = ok ? 1 : 0;
}

// A new pass phrase starts a new chain, so the old chain's state goes in the
// same write as the phrase.
void AnswerPassChange(QueryEnv& env, std::string_view) {
  const std::string_view new_password = env.query.AuxText();
  // An empty new password is dropped here; StoredPasswordFor would refuse it as well.
  if (env.account.anonymous() || new_password.empty()) return;
  if (env.account.LookupBool("ChangePassword") != true) return;
  const PasswordType type = TypeOf(env.account);
  const std::optional<std::string> stored =
      StoredPasswordFor(type, new_password, env.passwords.encrypted, env.passwords.passphrase_key,
                        NewPasswordSalt(env.passwords.yescrypt));
  // When no stored form comes back, nothing is written and Result stays 0.
  if (!stored) return;
  std::vector<IniEdit> edits = {IniEdit::Set(env.account.own_section(), "Password", *stored)};
  // Only one-time-password accounts have a chain to drop; for regular ones SKEYValues is not
  // touched.
  if (type != PasswordType::kRegular)
    edits.push_back(IniEdit::DeleteKey(env.account.own_section(), "SKEYValues"));
  env.query.Result = env.account.ApplyOwn(edits) ? 1 : 0;
}

void AnswerPassChallenge(QueryEnv& env, std::string_view) {
  const std::optional<OtpHash> hash = OtpHashOf(TypeOf(env.account));
  if (!hash) return;
  const std::optional<std::string> skey = env.account.LookupKey("SKEYValues");
  const std::string phrase = OtpPhraseFromStored(
      View(env.account.LookupPassword()), env.passwords.encrypted, env.passwords.passphrase_key);
  const OtpChallenge challenge =
      IssueOtpChallenge(*hash, View(skey), phrase, env.query.SessionId, env.now);
  // Result is 1 for a locked account too; the lock is reported in Aux and no state is written.
  env.query.Result = 1;
  if (challenge.locked) {
    env.query.SetAux(FormatString(kReplyAccountLocked));
    return;
  }
  const SkeyState& state = challenge.state;
  // The issued sequence and seed are stored before they are shown, so the following login checks
  // against them.
  env.account.WriteOwn("SKEYValues", FormatSkeyValues(state));
  env.query.SetAux(
      FormatString(kReplyOtpChallenge, static_cast<int>(*hash), state.sequence, state.seed));
}

}  // namespace tovrik
