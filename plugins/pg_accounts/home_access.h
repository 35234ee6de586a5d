// Path questions of an account kept in the database: one rule, the home
// directory and everything below it, with the account's permission letters
// (the letters of the Access<n> keys: R read, W write, A append, M modify,
// D delete directories, C create directories, E execute, L list). Paths
// outside the home directory are refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tovrik::pg_accounts {

// The server's drive form of a home directory: "/srv/ftp/a" is
// "C:\srv\ftp\a" (the server reads "/x" as drive C:, as in its own file);
// a home already in drive form is kept. No trailing "\" but at a root.
std::string DriveForm(std::string_view home);

// Whether the path question `event` (TVRK_ReadFile ... TVRK_CreateDir,
// TVRK_AppendFile) on the physical path `target` is allowed.
bool HomeAccessAllows(uint32_t event, std::string_view target, std::string_view home_dir,
                      std::string_view letters);

}  // namespace tovrik::pg_accounts
