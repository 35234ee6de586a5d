// What path resolution needs to know about one session: where the user lives
// (home and current directory, both physical), whether paths are shown
// relative to the home directory, and the server-wide switches that shape
// every path (lower-casing, link files). Resolution keeps no other state, so
// the same functions serve sessions, the listing and tests alike.
//
// A plain value type; the caller owns it. Main thread in the server, any
// thread in tests.
#pragma once

#include <string>

#include "config/global_settings.h"

namespace tovrik {

struct PathContext {
  std::string home_dir;     // physical ("C:\ftp"); a drive root keeps its "\"
  std::string current_dir;  // physical, the home directory after login
  bool rel_paths = false;   // the account's RelPaths answer
  bool lower_case = false;  // global LowerCaseFileDir
  // Global LinkFile and LinkFile2 as written in the configuration (either
  // path form); empty when unset.
  std::string link_file;
  std::string link_file2;
};

// A session's context with the server-wide fields taken from `globals`.
PathContext MakePathContext(std::string home_dir, std::string current_dir, bool rel_paths,
                            const GlobalSettings& globals);

}  // namespace tovrik
