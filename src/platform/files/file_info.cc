/*
 * Answers questions about a Windows path's kind, attributes and times, and changes its read-only
 * bit and times. Each call first resolves the path to an existing host file ignoring case and then
 * works on the host path. GetFileInfo passes the last Windows component so that the hidden
 * attribute follows the resolved name. The two existence checks are GetFileInfo plus a kind test,
 * so any failure counts as "does not exist".
 */
#include "platform/files/file_info.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/files/path_resolver.h"
#include "platform/files/stat_info.h"

namespace tovrik::platform {

namespace {

std::string_view LastName(const ResolvedPath& p) {
  // A drive root has no components and so an empty name, which is never hidden.
  return p.windows.components.empty() ? std::string_view() : p.windows.components.back();
}

}  // namespace

bool IsHiddenName(std::string_view name) {
  // ".profile" is hidden, while "." and ".." are not.
  return !name.empty() && name[0] == '.' && name != "." && name != "..";
}

FileStatus GetFileInfo(const std::string& windows_path, FileInfo* info) {
  ResolvedPath resolved;
  FileStatus st = ResolveExisting(windows_path, &resolved);
  if (st != FileStatus::kOk) return st;
  return files_internal::StatInfo(AT_FDCWD, resolved.host.c_str(), 0, LastName(resolved), info);
}

bool IsExistingFile(const std::string& windows_path) {
  FileInfo info;
  return GetFileInfo(windows_path, &info) == FileStatus::kOk && info.is_regular();
}

bool IsExistingDirectory(const std::string& windows_path) {
  FileInfo info;
  return GetFileInfo(windows_path, &info) == FileStatus::kOk && info.is_directory();
}

FileStatus SetReadOnly(const std::string& windows_path, bool read_only) {
  ResolvedPath resolved;
  FileStatus st = ResolveExisting(windows_path, &resolved);
  if (st != FileStatus::kOk) return st;
  struct stat sb;
  if (::stat(resolved.host.c_str(), &sb) != 0) return FileStatusFromErrno(errno);
  // Only the permission and special bits are kept. Setting read-only clears all three write bits;
  // clearing it adds back only the owner's. For example, 0664 becomes 0444 when set, and 0444
  // becomes 0644 when cleared.
  mode_t mode = sb.st_mode & 07777;
  mode = read_only ? (mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
  if (::chmod(resolved.host.c_str(), mode) != 0) return FileStatusFromErrno(errno);
  return FileStatus::kOk;
}

FileStatus SetFileTimes(const std::string& windows_path, int64_t access_time, int64_t write_time) {
  ResolvedPath resolved;
  FileStatus st = ResolveExisting(windows_path, &resolved);
  if (st != FileStatus::kOk) return st;
  const struct timespec times[2] = {{static_cast<time_t>(access_time), 0},
                                    {static_cast<time_t>(write_time), 0}};
  // Flags 0 makes utimensat follow symbolic links, like the rest of this layer.
  if (::utimensat(AT_FDCWD, resolved.host.c_str(), times, 0) != 0) {
    return FileStatusFromErrno(errno);
  }
  return FileStatus::kOk;
}

}  // namespace tovrik::platform
