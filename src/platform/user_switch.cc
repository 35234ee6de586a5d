/*
 * Looks up an account by name and drops the process's privileges to it. SwitchToUser sets the
 * supplementary groups, then the group IDs, then the user IDs, and finally checks that root cannot
 * be regained. A failing step stops the switch with a message naming that step and the errno text.
 */
#include "platform/user_switch.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace tovrik::platform {

namespace {

std::string Failed(const char* step) {
  return std::string(step) + ": " + std::strerror(errno);
}

}  // namespace

bool FindUserAccount(const std::string& name, UserAccount* out, std::string* error) {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // When sysconf gives no limit, a 16384-byte buffer is used.
  std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  int rc = ::getpwnam_r(name.c_str(), &entry, buf.data(), buf.size(), &found);
  // A missing user leaves found null with rc zero, and gets its own message.
  if (rc != 0 || !found) {
    *error = rc != 0 ? std::strerror(rc) : "no such user";
    return false;
  }
  out->name = found->pw_name;
  out->uid = found->pw_uid;
  out->gid = found->pw_gid;
  return true;
}

bool RunningAsRoot() {
  return ::geteuid() == 0;
}

bool SwitchToUser(const UserAccount& account, std::string* error) {
  // Groups first: once the user ID is gone, so is the right to change them.
  if (::initgroups(account.name.c_str(), account.gid) != 0) {
    *error = Failed("initgroups");
    return false;
  }
  // Setting the real, effective and saved IDs together leaves no saved ID from which the old one
  // could be restored.
  if (::setresgid(account.gid, account.gid, account.gid) != 0) {
    *error = Failed("setresgid");
    return false;
  }
  if (::setresuid(account.uid, account.uid, account.uid) != 0) {
    *error = Failed("setresuid");
    return false;
  }
  // The check is skipped when the target account is root itself.
  if (account.uid != 0 && (::setuid(0) == 0 || ::geteuid() == 0)) {
    *error = "root could be taken back";
    return false;
  }
  return true;
}

}  // namespace tovrik::platform
