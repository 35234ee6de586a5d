// "tovrik --check-config FILE": reads a configuration file as the server
// would and reports each problem with its line number.
//
// Errors: a line that is neither a section, a Key=Value line nor a comment;
// a GLOBAL value that does not parse or is out of range; a rule line
// (Access<n>, IP<n>) that cannot be read; a HomeDir that does not exist; a
// missing Version. Warnings: a key nobody reads (legal in the file, but
// probably a typo), named with the nearest known key; a duplicate key (the
// first one counts); a spelling the server does not recognise.
//
// Pure apart from looking at HomeDir directories; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tovrik {

struct ConfigProblem {
  int line = 0;  // 1-based; 0 for the file as a whole
  bool error = false;
  std::string message;
};

std::vector<ConfigProblem> CheckConfigText(std::string_view text);

// The keys the checker knows: those of GLOBAL (the key table, the log's
// keys and category switches), and those of an account section (numbered
// lists as their first entry, "Access1", "IP1").
std::vector<std::string_view> KnownGlobalKeyNames();
std::vector<std::string_view> KnownAccountKeyNames();

// "FILE:LINE: error: MESSAGE" (or "warning"), one per line.
std::string FormatConfigProblem(std::string_view file, const ConfigProblem& problem);

// The whole command: prints the problems and a summary to standard output;
// returns 1 when there is an error (or the file cannot be read), else 0.
int RunCheckConfigCommand(const std::string& path);

}  // namespace tovrik
