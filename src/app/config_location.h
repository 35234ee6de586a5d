// Where the configuration file is: the file named on the command line
// (relative names resolved against the program directory), else TOVRIK.INI
// beside the program, else in the directory named by the environment
// variable TOVRIK, else the first TOVRIK.INI found in the current directory
// or along PATH, else beside the program. A missing file is created with the
// current layout version and the default account's time-out.
//
// Resolving the path (ResolveConfigLocation) reads the file system only and
// changes nothing, so a second instance can learn its path before it decides
// to stop. EnsureConfigFile creates the file and logs what it did.
//
// Main thread only (EnsureConfigFile logs and writes through the INI layer).
#pragma once

#include <optional>
#include <string>

namespace tovrik {

inline constexpr char kConfigFileName[] = "TOVRIK.INI";
inline constexpr char kHelpFileName[] = "TOVRIK.HLP";
inline constexpr char kConfigDirVariable[] = "TOVRIK";
inline constexpr char kDefaultUserSection[] = "USER=** Default **";

// Everything the search looks at, so that tests can set it up.
struct ConfigSearch {
  std::string program_dir;             // directory of the executable
  std::string command_line_file;       // "" when the command line named none
  std::optional<std::string> env_dir;  // TOVRIK; an empty value counts as unset
  std::string current_dir;
  std::string search_path;  // PATH: directories separated by ":"
};

// The search inputs of this process.
ConfigSearch ConfigSearchForProcess(const std::string& command_line_file);

enum class ConfigFileState {
  kFound,        // the file existed
  kCreated,      // the file was created (kLogConfigCreated)
  kUnavailable,  // neither found nor created (kLogConfigUnavailable); no path
};

struct ConfigLocation {
  std::string config_path;  // "" when the file could neither be found nor created
  std::string help_path;    // program directory + TOVRIK.HLP
  ConfigFileState state = ConfigFileState::kFound;
};

// The directory part of `path` ("/usr/bin/tovrik" -> "/usr/bin"; "/x" -> "/").
std::string HostDirectoryOf(const std::string& path);

// Whether `path` counts as an existing configuration file: no "*" or "?" in
// it, and a regular file (so not a directory, a device or the root).
bool ConfigFileExists(const std::string& path);

// The path the file should have, without creating anything (`state` is
// kFound even when the file does not exist yet).
ConfigLocation ResolveConfigLocation(const ConfigSearch& search);

// When `*config_path` is not an existing file: creates it (never over
// something that exists), logs kLogConfigCreated and writes GLOBAL
// Version=2.5.13.0 and USER=** Default ** TimeOut=45. When it still does not
// exist: logs kLogConfigUnavailable and empties `*config_path`.
ConfigFileState EnsureConfigFile(std::string* config_path);

// ResolveConfigLocation followed by EnsureConfigFile.
ConfigLocation LocateConfigFile(const ConfigSearch& search);

}  // namespace tovrik
