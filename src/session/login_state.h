// LoginState: who the session's client says it is and where it stands in
// the file tree: the account name as given and as used, whether it is the
// anonymous account, the home and current directories, the per-account
// listing switches, and the count of wrong passwords.
//
// Invariants: `user_name()` is upper case, at most kUserNameMax characters,
// cut at the first "@"; "FTP" always becomes "ANONYMOUS", and `anonymous()`
// says whether the name is "ANONYMOUS". Directories are physical paths.
//
// Owned by its session; main thread only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tovrik {

class LoginState {
 public:
  static constexpr size_t kUserNameMax = 39;
  static constexpr size_t kRawUserMax = 149;
  // The wrong-password count jumps to this mark at the first login, so the
  // limits before and after a login are told apart.
  static constexpr int kLoggedInMark = 100;

  // USER: takes the argument as the account name.
  void GiveUser(std::string_view argument);
  // The name is forgotten (a refused login); the rest stays.
  void ForgetUser() { user_name_.clear(); }
  // A successful login: home and current directory are `home` (lower case
  // when `lower_case`).
  void EnterHome(const std::string& home, bool lower_case);
  // Counts a wrong password; true when the client has had enough tries (3
  // before the first login, 10 after each later one).
  bool CountWrongPassword();
  // REIN: back to the state of a new connection, but for the password count
  // and the message-file switch.
  void Reset();

  const std::string& user_name() const { return user_name_; }
  const std::string& raw_user() const { return raw_user_; }
  bool anonymous() const { return anonymous_; }
  const std::string& home_dir() const { return home_dir_; }
  const std::string& current_dir() const { return current_dir_; }
  void set_current_dir(std::string dir) { current_dir_ = std::move(dir); }
  bool hide_hidden() const { return hide_hidden_; }
  bool relative_paths() const { return relative_paths_; }
  void set_listing_switches(bool hide_hidden, bool relative_paths) {
    hide_hidden_ = hide_hidden;
    relative_paths_ = relative_paths;
  }
  // Message files are sent unless the password started with "-".
  bool message_files_on() const { return message_files_on_; }
  void set_message_files_on(bool on) { message_files_on_ = on; }
  // The e-mail address an anonymous user gave as the password.
  const std::string& anonymous_email() const { return anonymous_email_; }
  void set_anonymous_email(std::string email) { anonymous_email_ = std::move(email); }

 private:
  std::string user_name_;
  std::string raw_user_;
  bool anonymous_ = false;
  std::string home_dir_ = "C:\\";
  std::string current_dir_ = "C:\\";
  bool hide_hidden_ = false;
  bool relative_paths_ = false;
  bool message_files_on_ = true;
  std::string anonymous_email_;
  int wrong_passwords_ = 0;
};

}  // namespace tovrik
