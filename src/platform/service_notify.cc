/*
 * Reads the service manager's notification settings from the environment once and sends state
 * datagrams to its Unix socket. FromEnvironment keeps the socket name, and keeps a positive
 * watchdog time-out only when the watchdog belongs to this process. watchdog_interval_ms halves
 * that time-out. Notify forwards text to SendNotifyDatagram, which builds the address, opens a
 * fresh datagram socket for each message and closes it after one send.
 */
#include "platform/service_notify.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace tovrik::platform {

namespace {

std::string EnvText(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

ServiceNotifier ServiceNotifier::FromEnvironment() {
  std::string socket_name = EnvText("NOTIFY_SOCKET");
  int64_t watchdog_usec = 0;
  // The watchdog is ours only when WATCHDOG_PID is unset or names us.
  const std::string pid = EnvText("WATCHDOG_PID");
  if (pid.empty() || pid == std::to_string(::getpid())) {
    const std::string usec = EnvText("WATCHDOG_USEC");
    char* end = nullptr;
    // An empty value skips strtoll and leaves end null, so the watchdog stays off.
    const long long value = usec.empty() ? 0 : std::strtoll(usec.c_str(), &end, 10);
    // The whole value must be digits and positive: "30s" leaves end on 's', and "0" fails the sign
    // test.
    if (end != nullptr && *end == '\0' && value > 0) watchdog_usec = value;
  }
  return ServiceNotifier(std::move(socket_name), watchdog_usec);
}

int64_t ServiceNotifier::watchdog_interval_ms() const {
  if (!active() || watchdog_usec_ <= 0) return 0;
  // Microseconds become milliseconds by /1000, and halving makes it /2000: 30000000 gives 15000. A
  // time-out under 2 ms rounds to 0 and is raised to 1, so it is not read as "off".
  const int64_t half_ms = watchdog_usec_ / 2000;
  return half_ms > 0 ? half_ms : 1;
}

bool ServiceNotifier::Notify(std::string_view state) const {
  return active() && SendNotifyDatagram(socket_name_, state);
}

bool SendNotifyDatagram(const std::string& name, std::string_view message) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (name.size() < 2 || name.size() >= sizeof address.sun_path) return false;
  if (name[0] != '/' && name[0] != '@') return false;
  std::memcpy(address.sun_path, name.data(), name.size());
  if (name[0] == '@') address.sun_path[0] = '\0';  // abstract: no terminating NUL counts
  // For a path one more byte is counted: the NUL the zero-initialised address leaves after the
  // copied name, for which the size check keeps room.
  const socklen_t length =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size() + (name[0] == '/'));
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const ssize_t sent = ::sendto(fd, message.data(), message.size(), MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&address), length);
  ::close(fd);
  return sent == static_cast<ssize_t>(message.size());
}

}  // namespace tovrik::platform
