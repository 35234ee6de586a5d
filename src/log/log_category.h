// The log categories as data: which LogType values produce a line, the
// number each prints in brackets, and the GLOBAL keys (with their defaults)
// of its screen and file switches. Type 18, the plain screen line, has no
// category: it bypasses the switches and never reaches the file.
//
// Constant data; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "log/log_message.h"

namespace tovrik {

struct LogCategory {
  int type;                     // the LogType that selects it
  int number;                   // printed as "[%d]" at the start of the line
  std::string_view screen_key;  // GLOBAL key of the screen switch
  bool screen_default;
  std::string_view file_key;  // GLOBAL key of the file switch
  bool file_default;
};

inline constexpr std::array<LogCategory, 9> kLogCategories = {{
    {LOG_SYSTEM, 1, "LogSystemMes", true, "LogFileSystemMes", true},
    {LOG_SECURITY, 5, "LogSecurityMes", true, "LogFileSecurityMes", true},
    {LOG_COMMAND, 2, "LogFTPCommands", false, "LogFileFTPCommands", false},
    {LOG_REPLY, 6, "LogFTPReplies", false, "LogFileFTPReplies", false},
    // Host names share the security number: they were security lines once.
    {LOG_IP_NAME, 5, "LogIPNames", true, "LogFileIPNames", true},
    {LOG_UPLOAD, 4, "LogPUTs", true, "LogFilePUTs", true},
    {LOG_DOWNLOAD, 3, "LogGETs", true, "LogFileGETs", true},
    {LOG_DIRTY, 7, "LogDirtyDetails", false, "LogFileDirtyDetails", false},
    {LOG_CLIENT_CHECK, 8, "LogAccessDLL", false, "LogFileAccessDLL", false},
}};

inline constexpr size_t kLogCategoryCount = kLogCategories.size();

using LogSwitches = std::array<bool, kLogCategoryCount>;

// Index into kLogCategories of `type`; -1 for type 18 and for every value
// that produces no output.
int LogCategoryIndex(int type);

// The index of `type`, which must be in the table (for code that names a
// category by its type).
size_t RequireLogCategory(int type);

constexpr LogSwitches DefaultScreenSwitches() {
  LogSwitches on{};
  for (size_t i = 0; i < kLogCategoryCount; ++i) on[i] = kLogCategories[i].screen_default;
  return on;
}

constexpr LogSwitches DefaultFileSwitches() {
  LogSwitches on{};
  for (size_t i = 0; i < kLogCategoryCount; ++i) on[i] = kLogCategories[i].file_default;
  return on;
}

}  // namespace tovrik
