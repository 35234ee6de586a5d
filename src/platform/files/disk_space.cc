/*
 * Reports the space of the file system holding an existing Windows path, resolved ignoring case,
 * by scaling statvfs's block counts to bytes.
 */
#include "platform/files/disk_space.h"

#include <sys/statvfs.h>

#include <cerrno>

#include "platform/files/path_resolver.h"

namespace tovrik::platform {

FileStatus GetDiskSpace(const std::string& windows_path, DiskSpace* space) {
  ResolvedPath path;
  FileStatus st = ResolveExisting(windows_path, &path);
  if (st != FileStatus::kOk) return st;
  struct statvfs vfs;
  if (::statvfs(path.host.c_str(), &vfs) != 0) return FileStatusFromErrno(errno);
  // The counts are in f_frsize units, with f_bsize used when that is 0. For example, 4096-byte
  // units and 1000 available blocks give 4096000 free bytes.
  const uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  space->free_bytes = static_cast<uint64_t>(vfs.f_bavail) * unit;
  space->total_bytes = static_cast<uint64_t>(vfs.f_blocks) * unit;
  space->cluster_bytes = unit;
  return FileStatus::kOk;
}

}  // namespace tovrik::platform
