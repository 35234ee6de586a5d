#include "plugin_log.h"

#include <cstdio>
#include <string>

namespace tovrik::pg_accounts {

void LogLine(std::string_view text) {
  // One write per line, so that lines of other writers are not cut into.
  const std::string line = "pg_accounts: " + std::string(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace tovrik::pg_accounts
