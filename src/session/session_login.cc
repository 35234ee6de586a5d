// USER, PASS and REIN.

#include <cstdio>
#include <cstdlib>

#include "accounts/login_refusal.h"
#include "config/global_settings.h"
#include "log/log_message.h"
#include "log/text_ids.h"
#include "platform/files/config_path.h"
#include "platform/files/file_info.h"
#include "server/server_state.h"
#include "server/session_registry.h"
#include "session/command_table.h"
#include "session/rftps_com_interp.h"
#include "tovrik/hook_event.h"
#include "util/ascii_case.h"
#include "util/trim.h"

namespace tovrik {

namespace {
constexpr size_t kPasswordMax = 99;

// A yes whose first Aux byte is set.
bool BooleanYes(const AccountQuery& q) {
  return q.Result != 0 && q.Aux[0] != '\0';
}

bool IsDirectory(const std::string& path) {
  platform::FileInfo info;
  return platform::GetFileInfo(path, &info) == platform::FileStatus::kOk &&
         info.kind == platform::FileKind::kDirectory;
}
}  // namespace

void RFTPSComInterp::CmdUser(std::string_view line) {
  if (login_.anonymous()) --Server().counters.anonymous_sessions;
  login_.GiveUser(CommandArgument(line, 4));
  stats_.ResetFileCounts();
  if (login_.anonymous()) ++Server().counters.anonymous_sessions;
  hooks_.SetUser(login_.user_name());
  if (Server().security_off) {
    state_ = SessionState::kLoggedIn;
    ++Server().counters.logins;
    return Reply(kReplyLoggedInSecurityOff, login_.user_name());
  }
  if (login_.anonymous()) {
    AccountQuery home;
    home.SetAux("C:\\");
    Query(home, TVRK_HomeDir, 0);
    if (home.Result == 0) {
      LogLoginFailure("anonymous logins refused");
      ForgetUser();
      state_ = SessionState::kNotLoggedIn;
      return Reply(kReplyAnonymousNotAllowed);
    }
  }
  if (login_.user_name().empty()) {
    state_ = SessionState::kNotLoggedIn;
    return Reply(kReplyNotLoggedInEmptyUser);
  }
  tls_.required = AccountRequiresTls();
  if (tls_.required && !control_->TlsActive()) {
    LogLoginFailure("TLS required, USER sent in the clear");
    ForgetUser();
    state_ = SessionState::kNotLoggedIn;
    return Reply(kReplyUserNeedsTls);
  }
  if (!CheckUserLimit()) return;
  if (!login_.anonymous()) {
    AccountQuery empty;
    empty.SetAux("", login_.raw_user());
    Query(empty, TVRK_Password, 0);
    if (empty.Result != 0) {
      state_ = SessionState::kUserGiven;
      return CmdPass("PASS");
    }
  }
  state_ = SessionState::kUserGiven;
  std::string reply =
      LoadString(login_.anonymous() ? kReplyAnonymousNeedEmail : kReplyUserNeedPassword);
  if (!login_.anonymous()) {
    AccountQuery challenge;
    Query(challenge, TVRK_PassChallenge, 0);
    if (challenge.Result != 0) reply = std::string(challenge.AuxText());
    if (!reply.empty() && (reply[0] == '4' || reply[0] == '5')) {
      LogLoginFailure("one-time password challenge refused");
      ForgetUser();
      state_ = SessionState::kNotLoggedIn;
    }
  }
  SendReply(reply);
}

void RFTPSComInterp::CmdPass(std::string_view line) {
  if (state_ != SessionState::kUserGiven) {
    state_ = SessionState::kNotLoggedIn;
    ForgetUser();
    return Reply(kReplyPassBadSequence);
  }
  const std::string typed(CommandArgument(line, 4).substr(0, kPasswordMax));
  std::string password = typed;
  if (!password.empty() && password[0] == '-') {
    login_.set_message_files_on(false);
    password.erase(0, 1);
  }
  const int32_t preset = SecurityPreset();
  AccountQuery check;
  check.SetAux(password, login_.raw_user());
  Query(check, TVRK_Password, preset);
  if (check.Result == 0 && !login_.message_files_on()) {
    check.SetAux(typed, login_.raw_user());
    Query(check, TVRK_Password, preset);
    if (check.Result != 0) login_.set_message_files_on(true);
  }
  if (check.Result == 0)
    return RefuseLogin(login_.anonymous() ? kReplyAnonymousNeedRealEmail
                                          : kReplyNotLoggedInWrongPassword);
  if (!CheckLoginAddress() || !CheckLoginsPerAddress()) return;
  AccountQuery home;
  home.SetAux("C:\\");
  Query(home, TVRK_HomeDir, preset);
  if (home.Result == 0) {
    state_ = SessionState::kNotLoggedIn;
    ForgetUser();
    return Reply(kReplyNotLoggedInNoHome);
  }
  std::string dir = platform::ConfigPathToWindows(std::string(home.AuxText()));
  if (!IsDirectory(dir)) {
    LogSession(LOG_SECURITY,
               FormatString(kLogHomeDirMissing, connection_.number, login_.user_name(), dir));
    state_ = SessionState::kNotLoggedIn;
    ForgetUser();
    return Reply(kReplyNotLoggedInHomeMissing);
  }
  CompleteLogin(dir, typed);
}

void RFTPSComInterp::RefuseLogin(int reply) {
  LogLoginFailure(LoginRefusalText(LastLoginRefusal()));
  state_ = SessionState::kNotLoggedIn;
  Reply(reply);
  if (login_.CountWrongPassword()) {
    Reply(kReplyTooManyWrongPasswords);
    LogSession(LOG_SECURITY,
               FormatString(kLogTooManyWrongPasswords, connection_.number, login_.user_name()));
    CloseSession();
    hooks_.Raise(TOVRIK_HOOK_WRONG_PASSWORDS);
  }
  ForgetUser();
}

// The wording is fixed English whatever the language of the other lines:
// log watchers (packaging/fail2ban) read it.
void RFTPSComInterp::LogLoginFailure(std::string_view reason) {
  ++Server().counters.failed_logins;
  LogSession(LOG_SECURITY,
             FormatText("(%06u) Login failed from %s, user \"%s\": %s", connection_.number,
                        connection_.client_ip, login_.user_name(), std::string(reason)));
}

void RFTPSComInterp::ForgetUser() {
  login_.ForgetUser();
  hooks_.SetUser("");
}

bool RFTPSComInterp::CheckLoginAddress() {
  AccountQuery access;
  access.SetAux(connection_.client_ip, connection_.KnownHostName());
  Query(access, TVRK_IPAccess, SecurityPreset());
  if (access.Result != 0) return true;
  LogLoginFailure("address refused");
  LogSession(LOG_SECURITY,
             FormatString(kLogUserConnectionDenied, login_.user_name(), connection_.client_ip));
  Reply(kReplyAddressNotAllowed);
  CloseSession();
  login_.ForgetUser();
  hooks_.SetAux(connection_.host_name_known ? connection_.host_name : "");
  hooks_.Raise(TOVRIK_HOOK_ADDRESS_REFUSED);
  hooks_.SetUser("");
  return false;
}

bool RFTPSComInterp::CheckLoginsPerAddress() {
  const int32_t preset = SecurityPreset();
  int limit = -1;
  AccountQuery max;
  Query(max, TVRK_MaxLoginPerIP, preset);
  if (max.Result != 0 && std::sscanf(max.Aux, "%d", &limit) != 1) limit = -1;
  if (max.Result == 0) {
    AccountQuery one;
    Query(one, TVRK_OneLoginPerIP, preset);
    if (BooleanYes(one)) limit = 1;
  }
  if (limit <= 0 ||
      SessionRegistry::Get().CountFromClient(login_.user_name(), connection_.client_ip) <= limit)
    return true;
  LogLoginFailure("too many logins from the address");
  if (limit == 1)
    Reply(kReplyOneLoginPerAddress);
  else
    Reply(kReplyTooManyLoginsPerAddress, limit);
  CloseSession();
  ForgetUser();
  return false;
}

void RFTPSComInterp::CompleteLogin(const std::string& home, const std::string& typed) {
  const int32_t preset = SecurityPreset();
  login_.EnterHome(home, ProcessGlobalSettings().lower_case_file_dir);
  state_ = SessionState::kLoggedIn;
  ++Server().counters.logins;
  ApplyIdleTimeout();
  if (login_.anonymous())
    login_.set_anonymous_email(typed.starts_with('-') ? typed.substr(1) : typed);
  if (login_.anonymous())
    LogSession(LOG_SECURITY,
               FormatString(kLogAnonymousLoggedIn, connection_.number, UpperCase(typed)));
  else
    LogSession(LOG_SECURITY,
               FormatString(kLogUserLoggedIn, connection_.number, login_.user_name()));
  AccountQuery hide_hidden;
  Query(hide_hidden, TVRK_HideHidden, preset);
  AccountQuery rel_paths;
  Query(rel_paths, TVRK_RelPaths, preset);
  login_.set_listing_switches(BooleanYes(hide_hidden), BooleanYes(rel_paths));
  AccountQuery speed;
  Query(speed, TVRK_SpeedLimit, preset);
  long limit = 0;
  if (speed.Result != 0 && std::sscanf(speed.Aux, "%ld", &limit) == 1)
    channel_.set_speed_limit(limit);
  control_->SetLocalSpeedLimit(channel_.speed_limit());
  stats_.BeginAccount(Identity());
  hooks_.SetUser(login_.user_name());
  AccountQuery message;
  Query(message, TVRK_LoginMesFile, 0);
  if (message.Result != 0 && message.Aux[0] != '\0' && login_.message_files_on())
    SendMessageFile(std::string(message.AuxText()), 230);
  Reply(kReplyUserLoggedIn);
  if (login_.anonymous()) hooks_.SetAux(UpperCase(typed));
  hooks_.Raise(TOVRIK_HOOK_LOGGED_IN);
}

void RFTPSComInterp::ApplyIdleTimeout() {
  AccountQuery q;
  Query(q, TVRK_TimeOut, SecurityPreset());
  long minutes = 0;
  int seconds = -1;
  if (q.Result != 0 && std::sscanf(q.Aux, "%ld", &minutes) == 1 && minutes > 0)
    seconds = static_cast<int>(minutes * 60);
  control_->SetTimeOut(0, 0, 0, seconds, 0, !ProcessGlobalSettings().block_anti_time_out);
}

void RFTPSComInterp::CmdRein(std::string_view) {
  if (login_.anonymous()) --Server().counters.anonymous_sessions;
  login_.Reset();
  transfer_.set_ascii(true);
  channel_.set_passive_mode(false);
  channel_.DropPassive();
  channel_.UseDefaultTarget(connection_.client_ip, control_->GetLocalPort());
  mlst_facts_ = kAllFacts;
  state_ = SessionState::kNotLoggedIn;
  hooks_.SetUser("");
  Reply(kReplyReinServiceReady);
}

}  // namespace tovrik
