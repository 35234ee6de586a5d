// The setup pages of the console, answered on the main thread: the HTTP
// side turns GET and POST /api/setup/<page> into a ConsoleRequest of kind
// kSetup, and the console hub hands it here.
//
// Every page reads its keys from the configuration file as it is at that
// moment and writes through the atomic INI writer, so comments, unknown
// keys and other sections stay as they are.
//
// Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "console/console_request.h"
#include "console/setup/accounts_page.h"
#include "console/setup/ip_access_page.h"
#include "console/setup/logging_page.h"
#include "console/setup/messages_page.h"
#include "console/setup/server_page.h"

namespace tovrik {

struct SetupEffects {
  ServerPageEffects server;
  IpAccessPageEffects ip_access;
  LoggingPageEffects logging;
  MessagesPageEffects messages;
  AccountsPageEffects accounts;
};

class SetupPages {
 public:
  SetupPages(std::string config_path, SetupEffects effects);

  // The pages served by the setup page rather than a placeholder.
  static bool IsSetupPage(std::string_view name);

  // request.page, request.write and (for a write) request.body as JSON.
  ConsoleAnswer Handle(const ConsoleRequest& request);

 private:
  ConsoleAnswer HandleAccounts(IniFile& file, const ConsoleRequest& request);

  std::string config_path_;
  SetupEffects effects_;
};

}  // namespace tovrik
