/*
 * Host-path helpers built directly on stat, open and realpath, each reporting failure through its
 * return value instead of errno.
 */
#include "platform/host_path.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace tovrik::platform {

HostPathKind GetHostPathKind(const std::string& path) {
  if (path.empty()) return HostPathKind::kMissing;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    // Only a missing entry or a non-directory on the way counts as missing; other failures, such
    // as a denied search, give kOther.
    return errno == ENOENT || errno == ENOTDIR ? HostPathKind::kMissing : HostPathKind::kOther;
  }
  if (S_ISREG(st.st_mode)) return HostPathKind::kRegular;
  if (S_ISDIR(st.st_mode)) return HostPathKind::kDirectory;
  return HostPathKind::kOther;
}

bool CreateEmptyHostFile(const std::string& path) {
  if (path.empty()) return false;
  // O_EXCL makes open fail when anything already has the name, even a dangling link, so no
  // existing file is opened.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) return false;
  return ::close(fd) == 0;
}

std::string CanonicalHostPath(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return {};
  std::string result(resolved);
  // realpath with a null buffer allocates its result with malloc, so it is copied and released
  // with free.
  std::free(resolved);
  return result;
}

}  // namespace tovrik::platform
