#include "platform/pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace tovrik::platform {

Pipe::Pipe(Pipe&& other) noexcept {
  *this = std::move(other);
}

Pipe& Pipe::operator=(Pipe&& other) noexcept {
  if (this != &other) {
    Close();
    read_fd_ = std::exchange(other.read_fd_, -1);
    write_fd_ = std::exchange(other.write_fd_, -1);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

bool Pipe::Open(size_t capacity) {
  Close();
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  read_fd_ = fds[0];
  write_fd_ = fds[1];
  // Growing the pipe may be refused (an unprivileged user past its pipe
  // allowance); the default size still works, in smaller steps.
  ::fcntl(write_fd_, F_SETPIPE_SZ, static_cast<int>(capacity));
  const int size = ::fcntl(write_fd_, F_GETPIPE_SZ);
  capacity_ = size > 0 ? static_cast<size_t>(size) : 4096;
  return true;
}

void Pipe::Close() {
  if (read_fd_ >= 0) ::close(read_fd_);
  if (write_fd_ >= 0) ::close(write_fd_);
  read_fd_ = write_fd_ = -1;
  capacity_ = 0;
}

}  // namespace tovrik::platform
