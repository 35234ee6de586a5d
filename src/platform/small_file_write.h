// Open-write-close of small texts for files nobody keeps open: the log file
// gets one append per line, so the operator may move, read or delete it
// between lines, and the IP log is written anew each time.
//
// Host paths only (no drive letters, no case folding). Stateless free
// functions; safe from any thread. New files get mode 0666 less the umask,
// as a plain text-mode open would.
#pragma once

#include <string>
#include <string_view>

namespace tovrik::platform {

// Appends `data` at the end of the file, creating it when missing. True only
// when the file opened, every byte was written and the close succeeded.
bool AppendToFile(const std::string& host_path, std::string_view data);

// Creates the file or empties an existing one, then writes `data`. Same
// success rule as AppendToFile.
bool RewriteFile(const std::string& host_path, std::string_view data);

}  // namespace tovrik::platform
