/*
 * Opens and works on a regular file for the server. Open checks the mode and resolves the path
 * ignoring case. It then checks the disposition against whether the name exists and opens the host
 * file non-blocking, creating it exclusively when missing. FinishOpen checks the file's type and
 * write permission, takes the share-table entry, truncates when asked, and only then clears
 * O_NONBLOCK. A failure after creation closes the descriptor and removes the new file. Every other
 * operation checks the descriptor and the opened access before its host call.
 */
#include "platform/files/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "platform/files/path_resolver.h"
#include "platform/files/stat_info.h"

namespace tovrik::platform {

namespace {

// These are the dispositions that empty an existing file. Open demands write access for them, and
// FinishOpen truncates for them.
bool Empties(Disposition d) {
  return d == Disposition::kCreateAlways || d == Disposition::kTruncateExisting;
}

// Read alone maps to O_RDONLY; Open has already refused access 0 and unknown bits.
int AccessFlags(uint32_t access) {
  if ((access & kAccessRead) && (access & kAccessWrite)) return O_RDWR;
  return (access & kAccessWrite) ? O_WRONLY : O_RDONLY;
}

FileStatus CheckDisposition(const ResolvedPath& path, Disposition d) {
  // The result depends only on whether the resolver found the name. An existing name fails only
  // kCreateNew. A missing name fails the two open-only dispositions, and otherwise its last
  // component must be a name that may be created.
  if (path.exists) return d == Disposition::kCreateNew ? FileStatus::kExists : FileStatus::kOk;
  if (d == Disposition::kOpenExisting || d == Disposition::kTruncateExisting) {
    return FileStatus::kNotFound;
  }
  return IsCreatableName(path.windows.components.back()) ? FileStatus::kOk
                                                         : FileStatus::kInvalidName;
}

// O_NONBLOCK keeps a FIFO from blocking the open; FinishOpen rejects it and
// clears the flag for the regular file it accepts.
FileStatus OpenHost(const ResolvedPath& path, const OpenMode& mode, int* fd, bool* created) {
  const int flags = AccessFlags(mode.access) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  *created = false;
  if (!path.exists) {
    *fd = ::open(path.host.c_str(), flags | O_CREAT | O_EXCL, 0666);
    // A missing name is created with O_EXCL. EEXIST means the name appeared after resolving; every
    // disposition but kCreateNew then falls back to opening the existing file, with created left
    // false.
    if (*fd >= 0) {
      *created = true;
      return FileStatus::kOk;
    }
    if (errno != EEXIST || mode.disposition == Disposition::kCreateNew) {
      return FileStatusFromErrno(errno);
    }
  }
  *fd = ::open(path.host.c_str(), flags);
  if (*fd >= 0) return FileStatus::kOk;
  // A FIFO without reader or a socket: not a file the server may open.
  return errno == ENXIO ? FileStatus::kAccessDenied : FileStatusFromErrno(errno);
}

}  // namespace

File::~File() {
  Close();
}

File::File(File&& other) noexcept
    : fd_(other.fd_),
      access_(other.access_),
      ticket_(other.ticket_),
      created_(other.created_),
      name_(std::move(other.name_)) {
  // The moved-from File is left with descriptor -1 and ticket 0, so its destructor closes nothing
  // and releases no share entry.
  other.fd_ = -1;
  other.ticket_ = 0;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    // This File gives back its own descriptor and share entry before taking over the other's.
    Close();
    fd_ = std::exchange(other.fd_, -1);
    ticket_ = std::exchange(other.ticket_, 0);
    access_ = other.access_;
    created_ = other.created_;
    name_ = std::move(other.name_);
  }
  return *this;
}

FileStatus File::Open(const std::string& windows_path, const OpenMode& mode, File* out) {
  // Bad access bits, unknown share bits, or an emptying disposition without write access are
  // refused before any file system call.
  if (mode.access == 0 || (mode.access & ~(kAccessRead | kAccessWrite)) ||
      (mode.share & ~kShareAll) || (Empties(mode.disposition) && !(mode.access & kAccessWrite))) {
    return FileStatus::kInvalidArgument;
  }
  ResolvedPath path;
  FileStatus st = ResolveHostPath(windows_path, &path);
  // CheckDisposition runs only after a successful resolve, and either failure returns before any
  // host open.
  if (st == FileStatus::kOk) st = CheckDisposition(path, mode.disposition);
  if (st != FileStatus::kOk) return st;
  int fd = -1;
  bool created = false;
  st = OpenHost(path, mode, &fd, &created);
  if (st != FileStatus::kOk) return st;
  // The name is empty for a drive root. It is kept for the hidden attribute in GetInfo.
  std::string name = path.windows.components.empty() ? "" : path.windows.components.back();
  File file(fd, mode.access, created, std::move(name));
  st = file.FinishOpen(mode);
  if (st != FileStatus::kOk) {
    file.Close();
    // A file this call created is removed again, so a refused open (wrong type or share conflict)
    // leaves no empty file behind. An existing file stays as it was.
    if (created) ::unlink(path.host.c_str());
    return st;
  }
  *out = std::move(file);
  return FileStatus::kOk;
}

FileStatus File::FinishOpen(const OpenMode& mode) {
  struct stat sb;
  if (::fstat(fd_, &sb) != 0) return FileStatusFromErrno(errno);
  if (S_ISDIR(sb.st_mode)) return FileStatus::kIsDirectory;
  if (!S_ISREG(sb.st_mode)) return FileStatus::kAccessDenied;
  // Write access to a file whose owner lacks write permission is refused. A file this open created
  // is exempt, since its descriptor already holds the access it asked for.
  if ((access_ & kAccessWrite) && !created_ && !(sb.st_mode & S_IWUSR)) {
    return FileStatus::kAccessDenied;
  }
  files_internal::FileKey key{sb.st_dev, sb.st_ino};
  // The entry is keyed by device and inode, so every name of one file meets in the same entry. It
  // is taken before truncation, so a share conflict leaves the content intact.
  FileStatus st = ShareTable::Process().Acquire(key, access_, mode.share, &ticket_);
  if (st != FileStatus::kOk) return st;
  // A file created here is already empty, so only an existing file is truncated.
  if (Empties(mode.disposition) && !created_ && ::ftruncate(fd_, 0) != 0) {
    return FileStatusFromErrno(errno);
  }
  int flags = ::fcntl(fd_, F_GETFL);
  // O_NONBLOCK was needed only for the open, and clearing it makes later reads and writes ordinary
  // blocking calls.
  if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return FileStatusFromErrno(errno);
  }
  return FileStatus::kOk;
}

FileStatus File::Read(void* buffer, size_t size, size_t* done) {
  *done = 0;
  if (fd_ < 0) return FileStatus::kBadHandle;
  if (!(access_ & kAccessRead)) return FileStatus::kAccessDenied;
  ssize_t n;
  // The read is retried only on EINTR. A short read is returned as it is, and *done == 0 marks the
  // end of the file.
  do {
    n = ::read(fd_, buffer, size);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return FileStatusFromErrno(errno);
  *done = static_cast<size_t>(n);
  return FileStatus::kOk;
}

FileStatus File::Write(const void* data, size_t size) {
  if (fd_ < 0) return FileStatus::kBadHandle;
  if (!(access_ & kAccessWrite)) return FileStatus::kAccessDenied;
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd_, p, size);
    // write may take fewer bytes than asked. The loop resumes after the bytes taken and retries on
    // EINTR. A write of zero bytes while bytes remain is reported as a full disk.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FileStatusFromErrno(errno);
    if (n == 0) return FileStatus::kDiskFull;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return FileStatus::kOk;
}

FileStatus File::WriteFromPipe(int pipe_fd, size_t size) {
  if (fd_ < 0) return FileStatus::kBadHandle;
  if (!(access_ & kAccessWrite)) return FileStatus::kAccessDenied;
  while (size > 0) {
    // Null offsets make both descriptors' own positions advance. size shrinks by each amount
    // moved, so a later fallback copies only what remains.
    ssize_t n = ::splice(pipe_fd, nullptr, fd_, nullptr, size, SPLICE_F_MOVE);
    if (n < 0 && errno == EINTR) continue;
    // EINVAL is taken to mean the file system takes no splice, and the rest goes through
    // CopyFromPipe.
    if (n < 0 && errno == EINVAL) return CopyFromPipe(pipe_fd, size);
    if (n < 0) return FileStatusFromErrno(errno);
    if (n == 0) return FileStatus::kDiskFull;
    size -= static_cast<size_t>(n);
  }
  return FileStatus::kOk;
}

// The file system takes no splice: the pipe's bytes go through a buffer.
FileStatus File::CopyFromPipe(int pipe_fd, size_t size) {
  char buffer[16384];
  while (size > 0) {
    // Each read takes at most 16384 bytes. If the pipe supplies full reads, 40000 bytes arrive as
    // 16384, 16384 and 7232.
    ssize_t n = ::read(pipe_fd, buffer, std::min(size, sizeof buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return FileStatus::kInvalidArgument;  // the pipe held less than promised
    FileStatus st = Write(buffer, static_cast<size_t>(n));
    if (st != FileStatus::kOk) return st;
    size -= static_cast<size_t>(n);
  }
  return FileStatus::kOk;
}

FileStatus File::Seek(int64_t offset, SeekOrigin origin, uint64_t* position) {
  if (fd_ < 0) return FileStatus::kBadHandle;
  int whence = origin == SeekOrigin::kBegin     ? SEEK_SET
               : origin == SeekOrigin::kCurrent ? SEEK_CUR
                                                : SEEK_END;
  // lseek itself fails with EINVAL when the resulting position would be negative.
  off_t at = ::lseek(fd_, static_cast<off_t>(offset), whence);
  if (at < 0) return FileStatusFromErrno(errno);
  if (position) *position = static_cast<uint64_t>(at);
  return FileStatus::kOk;
}

FileStatus File::Truncate(uint64_t size) {
  if (fd_ < 0) return FileStatus::kBadHandle;
  if (!(access_ & kAccessWrite)) return FileStatus::kAccessDenied;
  // A size above off_t's maximum would turn negative in the cast, so it is refused first.
  if (size > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) {
    return FileStatus::kInvalidArgument;
  }
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) return FileStatusFromErrno(errno);
  return FileStatus::kOk;
}

FileStatus File::GetInfo(FileInfo* info) const {
  if (fd_ < 0) return FileStatus::kBadHandle;
  // AT_EMPTY_PATH with an empty name stats the open descriptor itself, so the result follows the
  // file and not a path. name_ supplies the hidden attribute.
  return files_internal::StatInfo(fd_, "", AT_EMPTY_PATH, name_, info);
}

FileStatus File::SetTimes(int64_t access_time, int64_t write_time) {
  if (fd_ < 0) return FileStatus::kBadHandle;
  if (!(access_ & kAccessWrite)) return FileStatus::kAccessDenied;
  // Only whole seconds are set; the nanosecond fields are 0.
  const struct timespec times[2] = {{static_cast<time_t>(access_time), 0},
                                    {static_cast<time_t>(write_time), 0}};
  if (::futimens(fd_, times) != 0) return FileStatusFromErrno(errno);
  return FileStatus::kOk;
}

FileStatus File::Close() {
  if (fd_ < 0) return FileStatus::kOk;
  // The ticket and descriptor are cleared as they are used, so a second Close returns kOk. An
  // adopted device File has ticket 0 and releases no share entry.
  if (ticket_ != 0) ShareTable::Process().Release(std::exchange(ticket_, 0));
  int rc = ::close(std::exchange(fd_, -1));
  // Linux releases the descriptor even when close reports EINTR.
  if (rc != 0 && errno != EINTR) return FileStatusFromErrno(errno);
  return FileStatus::kOk;
}

}  // namespace tovrik::platform
