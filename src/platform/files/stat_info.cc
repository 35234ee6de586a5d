/*
 * Fills a FileInfo from a single statx call relative to dir_fd, turning host metadata into the
 * Windows-facing fields: kind, size, hidden and read-only flags, times, and the device and inode
 * pair.
 */
#include "platform/files/stat_info.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>

namespace tovrik::platform::files_internal {

FileStatus StatInfo(int dir_fd, const char* path, int flags, std::string_view name,
                    FileInfo* info) {
  struct statx sx;
  if (::statx(dir_fd, path, flags | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &sx) !=
      0) {
    return FileStatusFromErrno(errno);
  }
  FileInfo out;
  if (S_ISDIR(sx.stx_mode)) {
    out.kind = FileKind::kDirectory;
  } else if (S_ISREG(sx.stx_mode)) {
    out.kind = FileKind::kRegular;
    // Only regular files get a size; other kinds keep FileInfo's defaults.
    out.size = sx.stx_size;
  }
  out.hidden = IsHiddenName(name);
  // Read-only follows the owner write bit alone.
  out.read_only = (sx.stx_mode & S_IWUSR) == 0;
  out.write_time = sx.stx_mtime.tv_sec;
  out.access_time = sx.stx_atime.tv_sec;
  // Falls back to the modification time when the file system reports no birth time.
  out.creation_time = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec;
  out.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  out.inode = sx.stx_ino;
  *info = out;
  return FileStatus::kOk;
}

}  // namespace tovrik::platform::files_internal
