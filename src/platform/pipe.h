// A kernel pipe used as a staging buffer between a socket and a file, so
// upload data goes from the socket to the page cache without a copy
// through the process (splice). Move-only; closes both ends when destroyed.
#pragma once

#include <cstddef>

namespace tovrik::platform {

class Pipe {
 public:
  Pipe() = default;
  ~Pipe() { Close(); }
  Pipe(Pipe&& other) noexcept;
  Pipe& operator=(Pipe&& other) noexcept;
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  // Opens a non-blocking pipe holding up to `capacity` bytes where the
  // system allows it (else its default size). False when no pipe could be
  // made (descriptor limit).
  bool Open(size_t capacity);
  void Close();
  bool is_open() const { return read_fd_ >= 0; }
  int read_fd() const { return read_fd_; }
  int write_fd() const { return write_fd_; }
  // The bytes the pipe holds at most.
  size_t capacity() const { return capacity_; }

 private:
  int read_fd_ = -1;
  int write_fd_ = -1;
  size_t capacity_ = 0;
};

}  // namespace tovrik::platform
