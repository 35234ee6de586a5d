/*
 * Updates a session's login record: the account name taken from USER, the home directory set at a
 * successful login, the wrong-password count, and the reset that REIN asks for.
 */
#include "session/login_state.h"
#include "util/ascii_case.h"

namespace tovrik {

void LoginState::GiveUser(std::string_view argument) {
  raw_user_ = std::string(argument.substr(0, kRawUserMax));
  std::string name = raw_user_.substr(0, kUserNameMax);
  // The name is cut at the first "@" and upper-cased, so "joe@host" gives "JOE"; when there is no
  // "@", find returns npos and substr keeps the whole name.
  user_name_ = UpperCase(name.substr(0, name.find('@')));
  // Either spelling of "ftp" becomes "ANONYMOUS" in both the used and the raw name, so the
  // anonymous check on the next line also holds for it.
  if (EqualsIgnoringCase(user_name_, "FTP")) user_name_ = raw_user_ = "ANONYMOUS";
  anonymous_ = EqualsIgnoringCase(user_name_, "anonymous");
}

void LoginState::EnterHome(const std::string& home, bool lower_case) {
  home_dir_ = lower_case ? FoldCase(home) : home;
  current_dir_ = home_dir_;
  // A first login lifts the count to the mark, while a later login leaves a higher count as it is.
  if (wrong_passwords_ < kLoggedInMark) wrong_passwords_ = kLoggedInMark;
}

bool LoginState::CountWrongPassword() {
  int w = ++wrong_passwords_;
  // Before a login the third wrong password gives true. After a login the count starts at 100, so
  // w = 110 gives 110 % 100 = 10, which also gives true.
  return (w < kLoggedInMark && w >= 3) || (w > kLoggedInMark && w % kLoggedInMark >= 10);
}

void LoginState::Reset() {
  // The wrong-password count, the message-file switch and the anonymous e-mail are left untouched.
  current_dir_ = home_dir_ = "C:\\";
  user_name_.clear();
  raw_user_.clear();
  anonymous_ = false;
  hide_hidden_ = relative_paths_ = false;
}

}  // namespace tovrik
