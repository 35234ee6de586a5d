// The service manager's notification protocol: one datagram per message to
// the Unix socket named by NOTIFY_SOCKET, the text being newline-separated
// assignments ("READY=1", "WATCHDOG=1", "STATUS=...", "STOPPING=1"). A name
// starting with "@" is in the abstract namespace. Written here so that no
// client library is needed.
//
// When the process was not started by a service manager (no NOTIFY_SOCKET)
// every call does nothing.
//
// Main thread (the environment is read once).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tovrik::platform {

class ServiceNotifier {
 public:
  // From NOTIFY_SOCKET, WATCHDOG_USEC and WATCHDOG_PID of the environment.
  static ServiceNotifier FromEnvironment();
  ServiceNotifier() = default;
  ServiceNotifier(std::string socket_name, int64_t watchdog_usec)
      : socket_name_(std::move(socket_name)), watchdog_usec_(watchdog_usec) {}

  // Whether a service manager listens.
  bool active() const { return !socket_name_.empty(); }
  // How often to send WATCHDOG=1: half the manager's time-out, in
  // milliseconds; 0 when the watchdog is off.
  int64_t watchdog_interval_ms() const;

  // Sends `state`; false when inactive or the datagram could not be sent.
  bool Notify(std::string_view state) const;

 private:
  std::string socket_name_;
  int64_t watchdog_usec_ = 0;
};

// One datagram `message` to the socket `name` (a path, or "@..." for the
// abstract namespace). False on any failure.
bool SendNotifyDatagram(const std::string& name, std::string_view message);

}  // namespace tovrik::platform
