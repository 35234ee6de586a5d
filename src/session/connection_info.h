// ConnectionInfo: what a session knows of its control connection from the
// moment it was accepted: the session number of the log lines, the client's
// and the server's addresses, the client's host name once a look-up gave
// one, and when the connection came.
//
// Owned by its session; main thread only. `host_name` is the look-up's
// buffer and must stay where it is while a look-up runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tovrik {

struct ConnectionInfo {
  uint32_t number = 0;
  std::string client_ip;
  std::string local_ip;
  uint32_t host_ip = 0;  // local_ip, first octet most significant
  char host_name[160] = {};
  bool host_name_known = false;
  int64_t connect_ms = 0;         // monotonic milliseconds
  int64_t connect_wall_time = 0;  // seconds since 1970

  // The client's host name; empty while no look-up has given one.
  std::string_view KnownHostName() const {
    return host_name_known ? std::string_view(host_name) : std::string_view();
  }
};

}  // namespace tovrik
