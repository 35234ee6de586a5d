// The plugin's log: one line per event worth an operator's attention, on
// standard error (the journal under a service manager, the console
// otherwise), prefixed "pg_accounts: ". Never a password.
#pragma once

#include <string_view>

namespace tovrik::pg_accounts {

void LogLine(std::string_view text);

}  // namespace tovrik::pg_accounts
