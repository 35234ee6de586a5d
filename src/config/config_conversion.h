// Upgrade of configuration files written by older versions of the server,
// once at start-up before anything else reads the accounts or the server
// settings. `Version` in GLOBAL says how old a file is; every step from
// that version up runs, oldest last (see config_conversion.cc for the
// chain).
//
// The whole conversion works on a copy in memory, and the file is replaced
// once at the end: the new text goes to "tmpnew.ini" beside the file, the
// old text is kept as "Tovrik.bak", and "tmpnew.ini" is renamed over the
// file. Any failure before that rename leaves the file, and so its
// `Version`, as it was, and the next start tries again from the same text.
// The sign-on and sign-off texts the oldest files kept inside are written to
// "TVSIGNON.TXT" and "TVSIGNOF.TXT" beside the file first; writing them
// again on a retry gives the same files.
//
// Main thread, at start-up.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tovrik {

// One value the conversion changed; an absent value is empty and
// `was_present` / `is_present` say which side had the key.
struct ConfigChange {
  std::string section;
  std::string key;
  std::string old_value;
  std::string new_value;
  bool was_present = false;
  bool is_present = false;
};

// The result of converting a file's text in memory.
struct ConvertedConfig {
  std::string text;
  std::vector<ConfigChange> changes;
  // Message files to write beside the configuration: name and contents.
  std::vector<std::pair<std::string, std::string>> message_files;
};

// Converts `text`, the file of version `version` (a VersionNumber), which is
// below 2.4.2.5. `config_dir` is the host directory of the file with its
// closing "/", for the paths of the message files.
ConvertedConfig ConvertConfigText(const std::string& text, int64_t version,
                                  const std::string& config_dir);

enum class ConversionOutcome {
  kNothingToDo,       // no path, no file, or already current
  kVersionRewritten,  // 2.4.2.5 or later: only the version text was replaced
  kConverted,
  kFailed,  // the file is untouched; see the log
};

// The start-up step: converts the file at `config_path` (a host path) when
// it is older than 2.4.2.5. Lines for the log go to `log`: `notice` first,
// then one line per change, or the failure.
ConversionOutcome ConvertConfigFile(const std::string& config_path, const std::string& notice,
                                    const std::function<void(const std::string&)>& log);

// The log line of one change.
std::string DescribeConfigChange(const ConfigChange& change);

}  // namespace tovrik
