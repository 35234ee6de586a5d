// One accepted console connection as httplib's Stream: reads and writes on
// the socket with a time-out per call, and a deadline for reading the whole
// request, so that a client sending its request a byte at a time cannot
// hold the connection's thread for longer than that.
//
// Used by one worker thread at a time.
#pragma once

#include <httplib.h>

#include <chrono>
#include <string>

namespace tovrik {

class ConnectionStream final : public httplib::Stream {
 public:
  using Clock = std::chrono::steady_clock;

  ConnectionStream(int fd, std::chrono::milliseconds io_timeout, Clock::time_point read_deadline)
      : fd_(fd), io_timeout_(io_timeout), read_deadline_(read_deadline) {}

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return fd_; }

 private:
  // Waits for `events` at most `timeout` (and never past the read deadline
  // when reading).
  bool Wait(short events, bool reading) const;

  int fd_;
  std::chrono::milliseconds io_timeout_;
  Clock::time_point read_deadline_;
  // Bytes read ahead of what httplib asked for (it reads lines a few bytes at
  // a time).
  std::string buffer_;
  size_t buffer_used_ = 0;
};

}  // namespace tovrik
