#include "platform/small_file_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tovrik::platform {

namespace {

bool WriteEverything(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    // A write that moves nothing would loop for ever on a full disk.
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool OpenWriteClose(const std::string& host_path, int flags, std::string_view data) {
  if (host_path.empty()) return false;
  int fd;
  do {
    fd = ::open(host_path.c_str(), flags | O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  bool written = WriteEverything(fd, data);
  // Some file systems report a failed write only at close.
  bool closed = ::close(fd) == 0;
  return written && closed;
}

}  // namespace

bool AppendToFile(const std::string& host_path, std::string_view data) {
  return OpenWriteClose(host_path, O_APPEND, data);
}

bool RewriteFile(const std::string& host_path, std::string_view data) {
  return OpenWriteClose(host_path, O_TRUNC, data);
}

}  // namespace tovrik::platform
