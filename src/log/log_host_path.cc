/*
 * Maps the log's Windows-form file names to host paths. Drive-letter paths go through the
 * resolver, rooted paths are given drive C, and relative paths only have their separators swapped.
 */
#include "log/log_host_path.h"

#include <algorithm>

#include "platform/files/drive_map.h"
#include "platform/files/path_resolver.h"
#include "util/ascii_case.h"

namespace tovrik {

namespace {

bool HasDrive(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' && IsAsciiLetter(path[0]);
}

std::string DriveHostPath(const std::string& windows_path) {
  platform::ResolvedPath resolved;
  // Full resolution is tried first. WindowsToHostPath is the fallback when it fails, and "" comes
  // back when both fail.
  if (platform::ResolveHostPath(windows_path, &resolved) == platform::FileStatus::kOk)
    return resolved.host;
  std::string host;
  if (platform::WindowsToHostPath(windows_path, &host) == platform::FileStatus::kOk) return host;
  return "";
}

}  // namespace

std::string LogHostPath(const std::string& windows_path) {
  if (windows_path.empty()) return "";
  if (HasDrive(windows_path)) return DriveHostPath(windows_path);
  if (windows_path[0] == '\\') return DriveHostPath("C:" + windows_path);
  std::string relative = windows_path;
  // Example: "logs\ftp.log" becomes "logs/ftp.log".
  std::replace(relative.begin(), relative.end(), '\\', '/');
  return relative;
}

}  // namespace tovrik
