#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

namespace tovrik::platform {

namespace {

// Two seconds covers the coarsest stamps in use (FAT keeps even seconds);
// the common Linux file systems stamp with the kernel tick.
constexpr int64_t kSettleNs = 2'000'000'000;

FileIdentity IdentityOf(const struct stat& st) {
  FileIdentity id;
  id.device = static_cast<uint64_t>(st.st_dev);
  id.inode = static_cast<uint64_t>(st.st_ino);
  id.size = static_cast<int64_t>(st.st_size);
  id.mtime_sec = static_cast<int64_t>(st.st_mtim.tv_sec);
  id.mtime_nsec = static_cast<int64_t>(st.st_mtim.tv_nsec);
  return id;
}

FileIoStatus StatusOfErrno(int err) {
  return (err == ENOENT || err == ENOTDIR) ? FileIoStatus::kMissing : FileIoStatus::kError;
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

void SyncDirectory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // The rename is done; a failed directory flush only weakens durability
  // after a power loss, the file itself is complete either way.
  (void)::fsync(fd);
  ::close(fd);
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The file a replacement must land on: the target of a symbolic link, so
// the link itself survives. Empty when the link dangles or cannot be read.
std::string ResolveTarget(const std::string& path) {
  struct stat lst;
  if (::lstat(path.c_str(), &lst) != 0 || !S_ISLNK(lst.st_mode)) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return {};
  std::string target(resolved);
  std::free(resolved);
  return target;
}

// Whether the existing target may be replaced, and its stat when it exists.
bool MayReplace(const std::string& target, struct stat* st, bool* exists) {
  if (::stat(target.c_str(), st) != 0) {
    *exists = false;
    return errno == ENOENT;
  }
  *exists = true;
  if (!S_ISREG(st->st_mode)) return false;
  // The owner write bit is the file's read-only attribute; it holds even for
  // a privileged process, which the access check below would let through.
  if ((st->st_mode & S_IWUSR) == 0) return false;
  return ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
}

int CreateTempFile(const std::string& dir, const std::string& target, std::string* temp_path) {
  static std::atomic<unsigned> counter{0};
  std::string base = target.substr(target.rfind('/') + 1).substr(0, 40);
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temp_path = dir + "/." + base + "." + std::to_string(::getpid()) + "." +
                 std::to_string(counter.fetch_add(1)) + ".tmp";
    int fd = ::open(temp_path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Writes and flushes the temporary file; takes over the old file's mode.
bool FillTempFile(int fd, std::string_view contents, const struct stat* old,
                  FileIdentity* identity) {
  if (old) {
    if (::fchmod(fd, old->st_mode & 07777) != 0) return false;
    // Only a privileged process may hand the file to another owner; anyone
    // else keeps owning what they write, as with any edit.
    (void)::fchown(fd, old->st_uid, old->st_gid);
  }
  if (!WriteAll(fd, contents) || ::fsync(fd) != 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  if (identity) *identity = IdentityOf(st);
  return true;
}

}  // namespace

FileIoStatus StatFile(const std::string& path, FileIdentity* identity) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return StatusOfErrno(errno);
  if (!S_ISREG(st.st_mode)) return FileIoStatus::kError;
  *identity = IdentityOf(st);
  return FileIoStatus::kOk;
}

FileIoStatus ReadWholeFile(const std::string& path, std::string* contents, FileIdentity* identity) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return StatusOfErrno(errno);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return FileIoStatus::kError;
  }
  *identity = IdentityOf(st);
  contents->clear();
  // The size is a hint only: the file may grow or shrink while it is read.
  size_t capacity = static_cast<size_t>(st.st_size) + 1;
  for (;;) {
    size_t used = contents->size();
    contents->resize(used + capacity);
    ssize_t n = ::read(fd, contents->data() + used, capacity);
    contents->resize(used + static_cast<size_t>(n > 0 ? n : 0));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return FileIoStatus::kError;
    }
    if (n == 0) break;
    capacity = 4096;
  }
  ::close(fd);
  return FileIoStatus::kOk;
}

bool IsTimestampSettled(const FileIdentity& identity) {
  timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  int64_t now_ns = static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
  int64_t mtime_ns = identity.mtime_sec * 1'000'000'000 + identity.mtime_nsec;
  return now_ns - mtime_ns >= kSettleNs;
}

bool ReplaceFileAtomically(const std::string& path, std::string_view contents,
                           FileIdentity* identity) {
  if (path.empty()) return false;
  std::string target = ResolveTarget(path);
  if (target.empty()) return false;
  struct stat old;
  bool exists = false;
  if (!MayReplace(target, &old, &exists)) return false;

  std::string dir = DirectoryOf(target);
  std::string temp;
  int fd = CreateTempFile(dir, target, &temp);
  if (fd < 0) return false;
  bool ok = FillTempFile(fd, contents, exists ? &old : nullptr, identity);
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  SyncDirectory(dir);
  return true;
}

}  // namespace tovrik::platform
