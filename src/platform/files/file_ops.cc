/*
 * Deletes files and creates or removes directories by Windows path. Each call resolves the path
 * ignoring case, checks the Windows-facing preconditions on a stat result, then makes one host
 * call. DeleteFile runs its unlink under the share table's lock, so it fails while the server
 * holds the file open without delete sharing.
 */
#include "platform/files/file_ops.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/path_resolver.h"
#include "platform/files/share_table.h"

namespace tovrik::platform {

FileStatus DeleteFile(const std::string& windows_path) {
  ResolvedPath path;
  FileStatus st = ResolveExisting(windows_path, &path);
  if (st != FileStatus::kOk) return st;
  struct stat sb;
  if (::stat(path.host.c_str(), &sb) != 0) return FileStatusFromErrno(errno);
  if (S_ISDIR(sb.st_mode)) return FileStatus::kIsDirectory;
  // The read-only attribute is taken from the owner write bit, as StatInfo reports it.
  if (!(sb.st_mode & S_IWUSR)) return FileStatus::kAccessDenied;
  return ShareTable::Process().RunUnlessConflict(
      {sb.st_dev, sb.st_ino}, kAccessDelete, kShareAll, [&path] {
        return ::unlink(path.host.c_str()) == 0 ? FileStatus::kOk : FileStatusFromErrno(errno);
      });
}

FileStatus CreateDirectory(const std::string& windows_path) {
  ResolvedPath path;
  FileStatus st = ResolveHostPath(windows_path, &path);
  if (st != FileStatus::kOk) return st;
  if (path.exists) return FileStatus::kExists;
  // A missing last name keeps its given case, so that spelling is validated and created; a drive
  // root exists and has already returned kExists.
  if (!IsCreatableName(path.windows.components.back())) return FileStatus::kInvalidName;
  if (::mkdir(path.host.c_str(), 0777) != 0) return FileStatusFromErrno(errno);
  return FileStatus::kOk;
}

FileStatus RemoveDirectory(const std::string& windows_path) {
  ResolvedPath path;
  FileStatus st = ResolveExisting(windows_path, &path);
  if (st != FileStatus::kOk) return st;
  if (path.windows.components.empty()) return FileStatus::kAccessDenied;
  struct stat sb;
  // lstat, so a link, even one to a directory, is kNotDirectory and nothing is removed through it.
  if (::lstat(path.host.c_str(), &sb) != 0) return FileStatusFromErrno(errno);
  if (!S_ISDIR(sb.st_mode)) return FileStatus::kNotDirectory;
  if (::rmdir(path.host.c_str()) == 0) return FileStatus::kOk;
  // POSIX allows EEXIST for a directory that still has entries.
  if (errno == ENOTEMPTY || errno == EEXIST) return FileStatus::kDirNotEmpty;
  return FileStatusFromErrno(errno);
}

}  // namespace tovrik::platform
