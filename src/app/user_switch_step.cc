// The start-up step that arranges giving up root (GLOBAL RunAsUser): the
// account is looked up now, and the switch runs once the server's listeners
// hold their (possibly privileged) ports, before any session exists. So no
// session, SITE EXEC program or file the server writes ever runs as root.

#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/tovrik_app.h"
#include "config/global_keys.h"
#include "log/log_message.h"
#include "platform/user_switch.h"

namespace tovrik {

namespace {

void SwitchOrDie(const platform::UserAccount& account) {
  std::string error;
  if (platform::SwitchToUser(account, &error)) {
    LogMessage(LOG_SYSTEM, "Running as user " + account.name + " (uid " +
                               std::to_string(account.uid) + ", gid " +
                               std::to_string(account.gid) + ")");
    return;
  }
  // Half a switch leaves the process with unknown rights: it must not serve.
  LogMessage(LOG_SYSTEM, "Cannot run as user " + account.name + ": " + error + "; stopping");
  std::fprintf(stderr, "tovrik: cannot run as user %s: %s\n", account.name.c_str(), error.c_str());
  ::_exit(1);
}

}  // namespace

bool RTovrikApp::ArrangeUserSwitch() {
  GlobalSettings& settings = ProcessGlobalSettings();
  ReadGlobalKey(Config(), "RunAsUser", &settings);
  const std::string& name = settings.run_as_user;
  if (name.empty()) return true;
  if (!platform::RunningAsRoot()) {
    LogMessage(LOG_SYSTEM, "RunAsUser=" + name + " ignored: the server was not started as root");
    return true;
  }
  platform::UserAccount account;
  std::string error;
  if (!platform::FindUserAccount(name, &account, &error)) {
    // Running on as root is what the operator asked not to happen.
    LogMessage(LOG_SYSTEM, "RunAsUser=" + name + ": " + error + "; the server does not start");
    std::fprintf(stderr, "tovrik: RunAsUser=%s: %s\n", name.c_str(), error.c_str());
    loop_.PostTask([this] {
      Exit();
      loop_.Quit(1);
    });
    return false;
  }
  if (hooks_.startup.when_listening)
    hooks_.startup.when_listening([account] { SwitchOrDie(account); });
  return true;
}

}  // namespace tovrik
