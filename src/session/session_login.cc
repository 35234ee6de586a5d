// USER, PASS and REIN.
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "config/global_settings.h"
#include "config/ini_text.h"
#include "log/log_message.h"
#include "platform/files/config_path.h"
#include "platform/files/file_info.h"
#include "server/server_state.h"
#include "server/session_registry.h"
#include "session/command_table.h"
#include "session/rftps_com_interp.h"

namespace tovrik {

namespace {
constexpr size_t kUserNameMax = 39;
constexpr size_t kRawUserMax = 149;
constexpr size_t kPasswordMax = 99;
constexpr int kLoggedInMark = 100;

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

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
  if (anonymous_) --Server().counters.anonymous_sessions;
  raw_user_ = std::string(CommandArgument(line, 4).substr(0, kRawUserMax));
  std::string name = raw_user_.substr(0, kUserNameMax);
  user_name_ = UpperCase(name.substr(0, name.find('@')));
  files_stored_ = files_retrieved_ = 0;
  if (SameText(user_name_, "FTP")) user_name_ = raw_user_ = "ANONYMOUS";
  anonymous_ = SameText(user_name_, "anonymous");
  if (anonymous_) ++Server().counters.anonymous_sessions;
  hooks_.SetUser(user_name_);
  if (Server().security_off) {
    state_ = SessionState::kLoggedIn;
    ++Server().counters.logins;
    return Reply(1097, user_name_);
  }
  if (anonymous_) {
    AccountQuery home;
    home.SetAux("C:\\");
    Query(home, TVRK_HomeDir, 0);
    if (home.Result == 0) {
      user_name_.clear();
      state_ = SessionState::kNotLoggedIn;
      return Reply(1099);
    }
  }
  if (user_name_.empty()) {
    state_ = SessionState::kNotLoggedIn;
    return Reply(1003);
  }
  if (!CheckUserLimit()) return;
  if (!anonymous_) {
    AccountQuery empty;
    empty.SetAux("", raw_user_);
    Query(empty, TVRK_Password, 0);
    if (empty.Result != 0) {
      state_ = SessionState::kUserGiven;
      return CmdPass("PASS");
    }
  }
  state_ = SessionState::kUserGiven;
  std::string reply = LoadString(anonymous_ ? 1098 : 1004);
  if (!anonymous_) {
    AccountQuery challenge;
    Query(challenge, TVRK_PassChallenge, 0);
    if (challenge.Result != 0) reply = std::string(challenge.AuxText());
    if (!reply.empty() && (reply[0] == '4' || reply[0] == '5')) {
      user_name_.clear();
      state_ = SessionState::kNotLoggedIn;
    }
  }
  SendReply(reply);
}

void RFTPSComInterp::CmdPass(std::string_view line) {
  if (state_ != SessionState::kUserGiven) {
    state_ = SessionState::kNotLoggedIn;
    user_name_.clear();
    hooks_.SetUser("");
    return Reply(1005);
  }
  const std::string typed(CommandArgument(line, 4).substr(0, kPasswordMax));
  std::string password = typed;
  if (!password.empty() && password[0] == '-') {
    message_files_on_ = false;
    password.erase(0, 1);
  }
  const int32_t preset = Server().security_off ? 1 : 0;
  AccountQuery check;
  check.SetAux(password, raw_user_);
  Query(check, TVRK_Password, preset);
  if (check.Result == 0 && !message_files_on_) {
    check.SetAux(typed, raw_user_);
    Query(check, TVRK_Password, preset);
    if (check.Result != 0) message_files_on_ = true;
  }
  if (check.Result == 0) return RefuseLogin(anonymous_ ? 1112 : 1006);
  if (!CheckLoginAddress() || !CheckLoginsPerAddress()) return;
  AccountQuery home;
  home.SetAux("C:\\");
  Query(home, TVRK_HomeDir, preset);
  if (home.Result == 0) {
    state_ = SessionState::kNotLoggedIn;
    user_name_.clear();
    hooks_.SetUser("");
    return Reply(1096);
  }
  std::string dir = platform::ConfigPathToWindows(std::string(home.AuxText()));
  if (!IsDirectory(dir)) {
    LogSession(LOG_SECURITY, FormatString(2031, number_, user_name_, dir));
    state_ = SessionState::kNotLoggedIn;
    user_name_.clear();
    hooks_.SetUser("");
    return Reply(1166);
  }
  CompleteLogin(dir, typed);
}

void RFTPSComInterp::RefuseLogin(int reply) {
  state_ = SessionState::kNotLoggedIn;
  Reply(reply);
  ++wrong_passwords_;
  int w = wrong_passwords_;
  if ((w < kLoggedInMark && w >= 3) || (w > kLoggedInMark && w % kLoggedInMark >= 10)) {
    Reply(1123);
    LogSession(LOG_SECURITY, FormatString(2042, number_, user_name_));
    CloseSession();
    hooks_.Raise(6);
  }
  user_name_.clear();
  hooks_.SetUser("");
}

bool RFTPSComInterp::CheckLoginAddress() {
  AccountQuery access;
  access.SetAux(client_ip_, host_name_known_ ? std::string_view(host_name_) : std::string_view());
  Query(access, TVRK_IPAccess, Server().security_off ? 1 : 0);
  if (access.Result != 0) return true;
  LogSession(LOG_SECURITY, FormatString(2053, user_name_, client_ip_));
  Reply(1149);
  CloseSession();
  user_name_.clear();
  hooks_.SetAux(host_name_known_ ? host_name_ : "");
  hooks_.Raise(4);
  hooks_.SetUser("");
  return false;
}

bool RFTPSComInterp::CheckLoginsPerAddress() {
  const int32_t preset = Server().security_off ? 1 : 0;
  int limit = -1;
  AccountQuery max;
  Query(max, TVRK_MaxLoginPerIP, preset);
  if (max.Result != 0 && std::sscanf(max.Aux, "%d", &limit) != 1) limit = -1;
  if (max.Result == 0) {
    AccountQuery one;
    Query(one, TVRK_OneLoginPerIP, preset);
    if (BooleanYes(one)) limit = 1;
  }
  if (limit <= 0 || SessionRegistry::Get().CountFromClient(user_name_, client_ip_) <= limit)
    return true;
  if (limit == 1)
    Reply(1148);
  else
    Reply(1177, limit);
  CloseSession();
  user_name_.clear();
  hooks_.SetUser("");
  return false;
}

void RFTPSComInterp::CompleteLogin(const std::string& home, const std::string& typed) {
  const int32_t preset = Server().security_off ? 1 : 0;
  home_dir_ = home;
  if (ProcessGlobalSettings().lower_case_file_dir)
    for (char& c : home_dir_) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  current_dir_ = home_dir_;
  state_ = SessionState::kLoggedIn;
  ++Server().counters.logins;
  if (wrong_passwords_ < kLoggedInMark) wrong_passwords_ = kLoggedInMark;
  ApplyIdleTimeout();
  if (anonymous_)
    LogSession(LOG_SECURITY, FormatString(2016, number_, UpperCase(typed)));
  else
    LogSession(LOG_SECURITY, FormatString(2015, number_, user_name_));
  AccountQuery flag;
  Query(flag, TVRK_HideHidden, preset);
  hide_hidden_ = BooleanYes(flag);
  flag = AccountQuery();
  Query(flag, TVRK_RelPaths, preset);
  relative_paths_ = BooleanYes(flag);
  AccountQuery speed;
  Query(speed, TVRK_SpeedLimit, preset);
  long limit = 0;
  if (speed.Result != 0 && std::sscanf(speed.Aux, "%ld", &limit) == 1) speed_limit_ = limit;
  control_->SetLocalSpeedLimit(speed_limit_);
  ratios_.Begin(Identity());
  quota_.Begin(Identity());
  hooks_.SetUser(user_name_);
  AccountQuery message;
  Query(message, TVRK_LoginMesFile, 0);
  if (message.Result != 0 && message.Aux[0] != '\0' && message_files_on_)
    SendMessageFile(std::string(message.AuxText()), 230);
  Reply(1007);
  if (anonymous_) hooks_.SetAux(UpperCase(typed));
  hooks_.Raise(8);
}

void RFTPSComInterp::ApplyIdleTimeout() {
  AccountQuery q;
  Query(q, TVRK_TimeOut, Server().security_off ? 1 : 0);
  long minutes = 0;
  int seconds = -1;
  if (q.Result != 0 && std::sscanf(q.Aux, "%ld", &minutes) == 1 && minutes > 0)
    seconds = static_cast<int>(minutes * 60);
  control_->SetTimeOut(0, 0, 0, seconds, 0, !ProcessGlobalSettings().block_anti_time_out);
}

void RFTPSComInterp::CmdRein(std::string_view) {
  if (anonymous_) --Server().counters.anonymous_sessions;
  current_dir_ = home_dir_ = "C:\\";
  user_name_.clear();
  raw_user_.clear();
  anonymous_ = false;
  ascii_type_ = true;
  passive_mode_ = false;
  DropSocket(passive_);
  data_port_ = control_->GetLocalPort();
  data_address_ = client_ip_;
  state_ = SessionState::kNotLoggedIn;
  hide_hidden_ = relative_paths_ = false;
  hooks_.SetUser("");
  Reply(1014);
}

}  // namespace tovrik
