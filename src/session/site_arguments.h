// How the SITE subcommands read the SITE argument (the text after the word
// SITE, trimmed, subcommand word included).
//
// Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tovrik {

constexpr size_t kSitePasswordMax = 99;

struct PasswordChange {
  std::string old_password;
  std::string new_password;
};

// SITE PSWD: the quoted form "old" "new" (blanks allowed inside the quotes)
// or the plain form old new (the new password is the rest of the line).
// False when neither form is there.
bool ParsePasswordChange(std::string_view argument, PasswordChange* out);

struct ExecCommand {
  std::string program;            // the first word, as typed
  std::vector<std::string> args;  // the rest, split at blanks and tabs
};

// SITE EXEC: the program word and its arguments. False when no program is
// named.
bool ParseExecCommand(std::string_view argument, ExecCommand* out);

// SITE INDEX: the search text after the word INDEX (at most 110
// characters, trimmed).
std::string IndexSearchText(std::string_view argument);

}  // namespace tovrik
