// Giving up root: the account a server started as root runs as once its
// listeners are bound (GLOBAL RunAsUser). The user is looked up before the
// switch, so that a misspelt name stops the start instead of leaving the
// process running as root.
//
// Stateless free functions; main thread (setuid applies to every thread of
// the process, which the C library arranges).
#pragma once

#include <sys/types.h>

#include <string>

namespace tovrik::platform {

struct UserAccount {
  std::string name;
  uid_t uid = 0;
  gid_t gid = 0;
};

// Looks up the account `name`; false (and `*error` says why) when there is
// none.
bool FindUserAccount(const std::string& name, UserAccount* out, std::string* error);

// Whether the process runs with root's effective user ID.
bool RunningAsRoot();

// Takes the account's supplementary groups, its group and its user ID (real,
// effective and saved), then checks that root cannot be taken back. False
// (and `*error` says which step failed) when any step fails; the process is
// then in an unknown state and must not serve.
bool SwitchToUser(const UserAccount& account, std::string* error);

}  // namespace tovrik::platform
