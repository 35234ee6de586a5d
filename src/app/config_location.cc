/*
 * Finds the configuration file and makes sure it exists. ConfigSearchForProcess gathers the inputs
 * of this process, and ResolveConfigPath picks a path in fixed priority, checking only whether
 * files exist. EnsureConfigFile then creates a missing file with its first keys, or empties the
 * path when that fails. LocateConfigFile runs both in order; a caller that must not create
 * anything calls ResolveConfigLocation alone.
 */
#include "app/config_location.h"

#include <string_view>

#include "config/ini_file.h"
#include "config/version_number.h"
#include "log/log_message.h"
#include "log/string_table.h"
#include "log/text_ids.h"
#include "platform/host_path.h"
#include "platform/process.h"
#include "util/path_join.h"

namespace tovrik {

namespace {

// Only a leading '/' makes a path absolute; an empty path counts as relative.
bool IsAbsolute(const std::string& path) {
  return !path.empty() && path[0] == '/';
}

std::string AbsoluteFrom(const std::string& base, const std::string& path) {
  // A relative path is joined onto `base`, so with base "/opt/t" the path "conf/a.ini" is looked
  // up under "/opt/t".
  return IsAbsolute(path) ? path : JoinHostPath(base, path);
}

// The first directory of the current directory and PATH that holds the
// file, as a full path; "" when none does.
std::string SearchConfigFile(const ConfigSearch& search) {
  // The current directory is tried before any PATH entry.
  std::string candidate = JoinHostPath(search.current_dir, kConfigFileName);
  if (ConfigFileExists(candidate)) return candidate;
  std::string_view rest = search.search_path;
  while (!rest.empty()) {
    // For "/bin::/usr/bin" the loop yields "/bin", "" and "/usr/bin"; the last entry has no colon,
    // so `rest` becomes empty and the loop ends.
    size_t colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    // An empty PATH entry names the current directory, tried above.
    if (dir.empty()) continue;
    // A relative PATH entry is resolved against the current directory.
    candidate = JoinHostPath(AbsoluteFrom(search.current_dir, dir), kConfigFileName);
    if (ConfigFileExists(candidate)) return candidate;
  }
  return {};
}

std::string ResolveConfigPath(const ConfigSearch& search) {
  // A file named on the command line wins even when it does not exist, and a relative name is
  // resolved against the program directory, not the current one.
  if (!search.command_line_file.empty()) {
    return AbsoluteFrom(search.program_dir, search.command_line_file);
  }
  std::string beside_program = JoinHostPath(search.program_dir, kConfigFileName);
  // The file beside the program wins only when it exists; otherwise it is still the last fallback,
  // returned below.
  if (ConfigFileExists(beside_program)) return beside_program;
  // The TOVRIK directory is used without checking for the file there, so EnsureConfigFile creates
  // it in that directory when it is missing.
  if (search.env_dir && !search.env_dir->empty()) {
    return JoinHostPath(*search.env_dir, kConfigFileName);
  }
  std::string found = SearchConfigFile(search);
  return found.empty() ? beside_program : found;
}

bool CreateConfigFile(const std::string& path) {
  // Wildcard names are refused, as ConfigFileExists would never accept them afterwards.
  if (path.find_first_of("*?") != std::string::npos) return false;
  // Only a name that is free may be created: a directory or a device of
  // that name stays as it is and the file counts as unavailable.
  if (platform::GetHostPathKind(path) != platform::HostPathKind::kMissing) return false;
  // A failure here is not logged; EnsureConfigFile logs the file as unavailable.
  if (!platform::CreateEmptyHostFile(path)) return false;
  LogMessage(LOG_SYSTEM, LoadString(kLogConfigCreated));
  IniFile& file = IniFile::ForPath(path);
  file.WriteString("GLOBAL", "Version", kCurrentVersionText);
  file.WriteString(kDefaultUserSection, "TimeOut", "45");
  return true;
}

}  // namespace

// "a/b/c" gives "a/b"; a name without any slash gives "".
std::string HostDirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool ConfigFileExists(const std::string& path) {
  // Empty and wildcard paths are rejected before the file system is asked.
  if (path.empty() || path.find_first_of("*?") != std::string::npos) return false;
  return platform::GetHostPathKind(path) == platform::HostPathKind::kRegular;
}

ConfigSearch ConfigSearchForProcess(const std::string& command_line_file) {
  ConfigSearch search;
  search.current_dir = platform::CurrentDirectory();
  std::string exe = platform::ExecutablePath();
  // When the executable's path is unknown, the program directory falls back to the current
  // directory.
  search.program_dir = exe.empty() ? search.current_dir : HostDirectoryOf(exe);
  search.command_line_file = command_line_file;
  search.env_dir = platform::GetEnvironment(kConfigDirVariable);
  // Without PATH the search string is "", so the PATH loop does not run.
  search.search_path = platform::GetEnvironment("PATH").value_or("");
  return search;
}

ConfigLocation ResolveConfigLocation(const ConfigSearch& search) {
  ConfigLocation location;
  location.config_path = ResolveConfigPath(search);
  location.help_path = JoinHostPath(search.program_dir, kHelpFileName);
  return location;
}

ConfigFileState EnsureConfigFile(std::string* config_path) {
  if (ConfigFileExists(*config_path)) return ConfigFileState::kFound;
  bool created = CreateConfigFile(*config_path);
  // The file is checked again after creation: a true from CreateConfigFile is not enough unless a
  // regular file is now there.
  if (created && ConfigFileExists(*config_path)) return ConfigFileState::kCreated;
  // The empty path is what tells callers the file is unavailable.
  config_path->clear();
  LogMessage(LOG_SECURITY, LoadString(kLogConfigUnavailable));
  return ConfigFileState::kUnavailable;
}

ConfigLocation LocateConfigFile(const ConfigSearch& search) {
  ConfigLocation location = ResolveConfigLocation(search);
  location.state = EnsureConfigFile(&location.config_path);
  return location;
}

}  // namespace tovrik
