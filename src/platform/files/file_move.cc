/*
 * Moves or renames a file or directory given in Windows form. MoveFile resolves the source
 * ignoring case, and PlanTarget picks the host destination: either a fresh name, or the source's
 * own directory with a new spelling when only the letter case changes. RenameHost then renames
 * without replacing anything, and a regular file that meets EXDEV is copied and its source deleted
 * instead. For anything but a directory the rename or copy runs inside the share table's lock as a
 * delete-access open that shares everything, so an open of the server's own without delete sharing
 * blocks it.
 */
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/files/file_ops.h"
#include "platform/files/path_resolver.h"
#include "platform/files/share_table.h"
#include "util/path_join.h"

namespace tovrik::platform {

namespace {

// Owns one descriptor and closes it at scope exit unless Close already did; copying is deleted so
// no descriptor is closed twice.
class ScopedFd {
 public:
  explicit ScopedFd(int fd) : fd_(fd) {}
  ~ScopedFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  int get() const { return fd_; }
  // Closes now so the caller sees close's result, and sets fd_ to -1 so the destructor does not
  // close again.
  int Close() {
    int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

// "/srv/a.txt" gives "/srv"; "/a.txt" gives "/" because a slash at position 0 is kept.
std::string ParentOf(const std::string& host) {
  size_t slash = host.rfind('/');
  return slash == 0 ? std::string("/") : host.substr(0, slash);
}

// Where the source goes. When the destination resolves to the source itself
// only its spelling changes: the source's directory plus the name as given.
FileStatus PlanTarget(const ResolvedPath& source, const std::string& to, std::string* target,
                      bool* case_only) {
  ResolvedPath dest;
  FileStatus st = ResolveHostPath(to, &dest);
  if (st != FileStatus::kOk) return st;
  // A drive root as destination is refused.
  if (dest.windows.components.empty()) return FileStatus::kAccessDenied;
  WindowsPath given;
  // Parsed again so the last name keeps the case the caller gave; dest carries the on-disk case
  // when the name exists.
  ParseWindowsPath(to, &given);
  const std::string& name = given.components.back();
  if (!IsCreatableName(name)) return FileStatus::kInvalidName;
  *case_only = dest.exists;
  if (!dest.exists) {
    *target = dest.host;
    return FileStatus::kOk;
  }
  // An existing name that is another file, in any case, blocks the move.
  if (dest.host != source.host) return FileStatus::kExists;
  *target = JoinHostPath(ParentOf(dest.host), name);
  return FileStatus::kOk;
}

// A case-only change was already matched to the source itself, so a plain rename is used;
// otherwise RENAME_NOREPLACE lets the kernel refuse an existing destination in the same step.
FileStatus RenameHost(const std::string& from, const std::string& to, bool case_only) {
  if (case_only) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? FileStatus::kOk : FileStatusFromErrno(errno);
  }
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return FileStatus::kOk;
  }
  // EINVAL is also what file systems without RENAME_NOREPLACE answer; a plain
  // rename after an existence check reports a genuine EINVAL again.
  if (errno != EINVAL && errno != ENOSYS) return FileStatusFromErrno(errno);
  struct stat sb;
  // lstat, so a link at the destination counts as existing even when it dangles.
  if (::lstat(to.c_str(), &sb) == 0) return FileStatus::kExists;
  return ::rename(from.c_str(), to.c_str()) == 0 ? FileStatus::kOk : FileStatusFromErrno(errno);
}

// Copies st_size bytes with sendfile from in's current offset, then puts the source's access and
// modification times and mode bits on the copy.
FileStatus CopyContents(int in, int out, const struct stat& sb) {
  off_t left = sb.st_size;
  while (left > 0) {
    ssize_t n = ::sendfile(out, in, nullptr, static_cast<size_t>(left));
    // An interrupted sendfile is simply retried.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FileStatusFromErrno(errno);
    if (n == 0) break;  // the source shrank meanwhile
    left -= n;
  }
  // Times are set after the last write, which would otherwise change the modification time again.
  const struct timespec times[2] = {sb.st_atim, sb.st_mtim};
  // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
  if (::futimens(out, times) != 0 || ::fchmod(out, sb.st_mode & 07777) != 0) {
    return FileStatusFromErrno(errno);
  }
  return FileStatus::kOk;
}

// A file moving to another file system: copy, then delete the source. Any
// failure removes the copy, so the source is never lost.
FileStatus CopyThenDelete(const std::string& from, const std::string& to, const struct stat& sb) {
  ScopedFd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (in.get() < 0) return FileStatusFromErrno(errno);
  // O_EXCL refuses a destination that appeared since the rename attempt; 0600 keeps the copy
  // private until fchmod gives it the source's mode.
  ScopedFd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (out.get() < 0) return FileStatusFromErrno(errno);
  FileStatus st = CopyContents(in.get(), out.get(), sb);
  // A failing close counts as a failed copy.
  if (st == FileStatus::kOk && out.Close() != 0) st = FileStatusFromErrno(errno);
  if (st == FileStatus::kOk && ::unlink(from.c_str()) != 0) st = FileStatusFromErrno(errno);
  // Also runs when unlinking the source failed, so only the source remains.
  if (st != FileStatus::kOk) ::unlink(to.c_str());
  return st;
}

}  // namespace

FileStatus MoveFile(const std::string& from, const std::string& to) {
  ResolvedPath source;
  FileStatus st = ResolveExisting(from, &source);
  if (st != FileStatus::kOk) return st;
  if (source.windows.components.empty()) return FileStatus::kAccessDenied;
  std::string target;
  bool case_only = false;
  st = PlanTarget(source, to, &target, &case_only);
  // target equals source.host when the name is given exactly as on disk, e.g. "C:\srv\a.txt" for
  // an existing a.txt: nothing is done and kOk is returned.
  if (st != FileStatus::kOk || target == source.host) return st;
  struct stat sb;
  if (::stat(source.host.c_str(), &sb) != 0) return FileStatusFromErrno(errno);
  auto move = [&]() {
    FileStatus moved = RenameHost(source.host, target, case_only);
    // Only regular files fall back to copy and delete; a directory keeps kNotSameDevice.
    if (moved == FileStatus::kNotSameDevice && S_ISREG(sb.st_mode)) {
      moved = CopyThenDelete(source.host, target, sb);
    }
    return moved;
  };
  // Directories bypass the share table and move with no conflict check.
  if (S_ISDIR(sb.st_mode)) return move();
  return ShareTable::Process().RunUnlessConflict({sb.st_dev, sb.st_ino}, kAccessDelete, kShareAll,
                                                 move);
}

}  // namespace tovrik::platform
