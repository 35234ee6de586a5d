// Client-check plugin answering the account questions of users kept in a
// database shared by several servers (see docs/cluster.md). Users the table
// does not know are left to the plugins after this one ("not handled");
// every question about a known user is answered here, and a database that
// cannot be asked answers no, never yes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "account_store.h"
#include "accounts/otp.h"
#include "accounts/password_check.h"
#include "home_access.h"
#include "plugin_log.h"
#include "plugin_settings.h"
#include "tovrik/client_event.h"

namespace tovrik::pg_accounts {

namespace {

AccountStore& Store() {
  static AccountStore store;
  return store;
}

// Users this node's own file disables (see PluginSettings).
std::set<std::string>& DisabledHere() {
  static std::set<std::string> users;
  return users;
}

int Answer(TovrikClientEvent* event, bool yes) {
  event->flag = yes ? 1 : 0;
  return 1;
}

int AnswerText(TovrikClientEvent* event, std::string_view text) {
  std::memset(event->aux, 0, sizeof event->aux);
  std::memcpy(event->aux, text.data(), std::min(text.size(), sizeof event->aux - 1));
  return Answer(event, true);
}

int AnswerFlag(TovrikClientEvent* event, bool on) {
  std::memset(event->aux, 0, sizeof event->aux);
  const int32_t number = on ? 1 : 0;
  std::memcpy(event->aux, &number, sizeof number);
  return Answer(event, true);
}

int AnswerOptional(TovrikClientEvent* event, const std::optional<std::string>& value) {
  return value ? AnswerText(event, *value) : Answer(event, false);
}

std::string FirstAux(const TovrikClientEvent* event) {
  return std::string(event->aux, strnlen(event->aux, sizeof event->aux));
}

std::optional<OtpHash> OtpHashOf(PasswordKind kind) {
  if (kind == PasswordKind::kOtpMd4) return OtpHash::kMd4;
  if (kind == PasswordKind::kOtpMd5) return OtpHash::kMd5;
  return std::nullopt;
}

bool CheckOtpResponse(const std::string& user, OtpHash hash, const std::string& response) {
  OtpValue given{};
  if (response.empty() || !DecodeOtpResponse(response, &given)) return false;
  return Store().TakeOtp(user, OtpToHex(OtpStep(given, hash)), OtpToHex(given)) == Outcome::kDone;
}

int AnswerPassword(TovrikClientEvent* event, const AccountRow& row) {
  if (!row.enabled) return Answer(event, false);
  const std::string given = FirstAux(event);
  if (const std::optional<OtpHash> hash = OtpHashOf(row.password_kind))
    return Answer(event, CheckOtpResponse(event->user, *hash, given));
  // An empty stored value would accept any password: the table forbids it,
  // and it is refused here too.
  if (!row.password_hash || row.password_hash->empty()) return Answer(event, false);
  return Answer(event, CheckRegularPassword(*row.password_hash, given, true));
}

int AnswerChallenge(TovrikClientEvent* event, const AccountRow& row) {
  const std::optional<OtpHash> hash = OtpHashOf(row.password_kind);
  if (!hash) return 0;  // a regular password: the server's own prompt
  if (!row.enabled || row.otp_sequence < 1)
    return AnswerText(event, "530 One-time password sequence used up or account disabled.");
  return AnswerText(event, "331 Response to otp-md" + std::to_string(static_cast<int>(*hash)) +
                               " " + std::to_string(row.otp_sequence) + " " + row.otp_seed +
                               " required for skey.");
}

int AnswerCredit(TovrikClientEvent* event) {
  const double change = std::strtod(event->aux, nullptr);
  std::string credit;
  if (Store().ChangeCredit(event->user, change, &credit) != Outcome::kDone)
    return Answer(event, false);
  return AnswerText(event, credit);
}

int AnswerQuota(TovrikClientEvent* event) {
  const int64_t change = std::strtoll(event->aux, nullptr, 10);
  std::string used;
  if (change == INT64_MIN || Store().ChangeQuota(event->user, change, &used) != Outcome::kDone)
    return Answer(event, false);
  return AnswerText(event, used);
}

// SITE PSWD: the new password, hashed as the server hashes new ones when
// PasswordHash is YESCRYPT (DES keeps only 8 characters).
int AnswerPasswordChange(TovrikClientEvent* event, const AccountRow& row) {
  if (!row.enabled || !row.change_password || OtpHashOf(row.password_kind))
    return Answer(event, false);
  const std::optional<std::string> hash =
      StoredPasswordFor(PasswordType::kRegular, FirstAux(event), true, "", NewPasswordSalt(true));
  return Answer(event, hash && Store().ChangePassword(event->user, *hash) == Outcome::kDone);
}

// Questions whose answer needs the account's row.
int AnswerFromRow(TovrikClientEvent* event, const AccountRow& row) {
  switch (event->event) {
    case TVRK_Password:
      return AnswerPassword(event, row);
    case TVRK_VerifyPasswd:
      return Answer(event, !OtpHashOf(row.password_kind) && row.password_hash &&
                               !row.password_hash->empty() &&
                               CheckRegularPassword(*row.password_hash, FirstAux(event), true));
    case TVRK_PassChallenge:
      return AnswerChallenge(event, row);
    case TVRK_PassChange:
      return AnswerPasswordChange(event, row);
    case TVRK_HomeDir:
      return row.enabled ? AnswerText(event, row.home_dir) : Answer(event, false);
    case TVRK_RelPaths:
      return AnswerFlag(event, row.rel_paths);
    case TVRK_RatioType:
      return AnswerOptional(event, row.ratio_type);
    case TVRK_RatioUp:
      return AnswerOptional(event, row.ratio_up);
    case TVRK_RatioDown:
      return AnswerOptional(event, row.ratio_down);
    case TVRK_QuotaEnable:
      return AnswerFlag(event, row.quota_max.has_value());
    case TVRK_QuotaMax:
      return AnswerOptional(event, row.quota_max);
    case TVRK_RatioCredit:
      return AnswerCredit(event);
    case TVRK_QuotaChange:
      return AnswerQuota(event);
    case TVRK_ReadFile:
    case TVRK_WriteFile:
    case TVRK_AppendFile:
    case TVRK_ModifyFile:
    case TVRK_ExecProg:
    case TVRK_ListDir:
    case TVRK_ChangeDir:
    case TVRK_DeleteDir:
    case TVRK_CreateDir:
      return Answer(event,
                    HomeAccessAllows(event->event, FirstAux(event), row.home_dir, row.access));
    default:
      return 0;  // the server's own answer (or a later plugin's) stands
  }
}

bool Answered(uint32_t event) {
  switch (event) {
    case TVRK_Password:
    case TVRK_VerifyPasswd:
    case TVRK_PassChallenge:
    case TVRK_PassChange:
    case TVRK_HomeDir:
    case TVRK_RelPaths:
    case TVRK_RatioType:
    case TVRK_RatioUp:
    case TVRK_RatioDown:
    case TVRK_RatioCredit:
    case TVRK_QuotaEnable:
    case TVRK_QuotaChange:
    case TVRK_QuotaMax:
    case TVRK_ReadFile:
    case TVRK_WriteFile:
    case TVRK_AppendFile:
    case TVRK_ModifyFile:
    case TVRK_ExecProg:
    case TVRK_ListDir:
    case TVRK_ChangeDir:
    case TVRK_DeleteDir:
    case TVRK_CreateDir:
      return true;
    default:
      return false;
  }
}

// Questions that decide a login read the row afresh: a disabled account or a
// new password takes effect at once.
bool NeedsFreshRow(uint32_t event) {
  return event == TVRK_Password || event == TVRK_VerifyPasswd || event == TVRK_PassChange;
}

// The row for `event`. A challenge may come from the cache for a regular
// password (it only says "password required"), but shows a one-time-password
// chain as it is now, since another node may just have used a step.
Outcome ReadRow(const TovrikClientEvent* event, AccountRow* row) {
  const Outcome outcome = Store().Read(event->user, NeedsFreshRow(event->event), row);
  if (outcome != Outcome::kDone || event->event != TVRK_PassChallenge ||
      !OtpHashOf(row->password_kind))
    return outcome;
  return Store().Read(event->user, true, row);
}

int Handle(TovrikClientEvent* event) {
  event->user[sizeof event->user - 1] = '\0';
  if (event->user[0] == '\0' || !Answered(event->event)) return 0;
  AccountRow row;
  switch (ReadRow(event, &row)) {
    case Outcome::kRefused:
      return 0;  // not one of ours
    case Outcome::kUnavailable:
      if (event->event == TVRK_Password)
        LogLine(std::string("login of ") + event->user + " refused: database unavailable");
      std::memset(event->aux, 0, sizeof event->aux);
      return Answer(event, false);
    case Outcome::kDone:
      break;
  }
  if (DisabledHere().contains(AccountKey(event->user))) row.enabled = false;
  return AnswerFromRow(event, row);
}

}  // namespace

}  // namespace tovrik::pg_accounts

extern "C" {

__attribute__((visibility("default"))) void ClientCheckConfigure(const char* config_file) {
  using namespace tovrik::pg_accounts;
  const PluginSettings settings = ReadPluginSettings(config_file != nullptr ? config_file : "");
  if (settings.connect.empty()) LogLine("no PgAccountsConnect in [EXTERNAL] of the configuration");
  Store().Configure(settings);
  DisabledHere() = settings.disabled_users;
}

__attribute__((visibility("default"))) int HandleClientEvent(TovrikClientEvent* event) {
  return tovrik::pg_accounts::Handle(event);
}

}  // extern "C"
