// USER, PASS and REIN.
#include <strings.h>

#include <cctype>

#include "server/server_state.h"
#include "server/session_registry.h"
#include "session/command_table.h"
#include "session/rftps_com_interp.h"

namespace tovrik {

namespace {
constexpr size_t kUserNameMax = 39;
constexpr size_t kRawUserMax = 149;

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}
}  // namespace

void RFTPSComInterp::CmdUser(std::string_view line) {
  if (anonymous_) --Server().counters.anonymous_sessions;
  raw_user_ = std::string(CommandArgument(line, 4).substr(0, kRawUserMax));
  std::string name = raw_user_.substr(0, kUserNameMax);
  name = name.substr(0, name.find('@'));
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  user_name_ = name;
  if (EqualsIgnoreCase(user_name_, "FTP")) user_name_ = raw_user_ = "ANONYMOUS";
  anonymous_ = EqualsIgnoreCase(user_name_, "anonymous");
  if (anonymous_) ++Server().counters.anonymous_sessions;
  hooks_.SetUser(user_name_);
  if (Server().security_off) {
    state_ = SessionState::kLoggedIn;
    ++Server().counters.logins;
    Reply(1097, user_name_);
    return;
  }
  if (anonymous_) {
    AccountQuery home;
    home.SetAux("C:\\");
    Query(home, TVRK_HomeDir, 0);
    if (home.Result == 0) {
      user_name_.clear();
      state_ = SessionState::kNotLoggedIn;
      Reply(1099);
      return;
    }
  }
  if (user_name_.empty()) {
    state_ = SessionState::kNotLoggedIn;
    Reply(1003);
    return;
  }
  if (!CheckUserLimit()) return;
  state_ = SessionState::kUserGiven;
  Reply(anonymous_ ? 1098 : 1004);
}

void RFTPSComInterp::CmdPass(std::string_view) {
  if (state_ != SessionState::kUserGiven) {
    state_ = SessionState::kNotLoggedIn;
    user_name_.clear();
    hooks_.SetUser("");
    Reply(1005);
    return;
  }
  // Password checking arrives with the account store; until then no
  // password is accepted.
  state_ = SessionState::kNotLoggedIn;
  user_name_.clear();
  hooks_.SetUser("");
  Reply(anonymous_ ? 1112 : 1006);
}

void RFTPSComInterp::CmdRein(std::string_view) {
  if (anonymous_) --Server().counters.anonymous_sessions;
  current_dir_ = home_dir_ = "C:\\";
  user_name_.clear();
  raw_user_.clear();
  anonymous_ = false;
  ascii_type_ = true;
  passive_mode_ = false;
  if (passive_) {
    SessionRegistry::Get().UnregisterSocket(passive_->id());
    passive_.reset();
  }
  state_ = SessionState::kNotLoggedIn;
  hide_hidden_ = relative_paths_ = false;
  hooks_.SetUser("");
  Reply(1014);
}

}  // namespace tovrik
