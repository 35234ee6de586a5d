// The notification datagram reaches a real Unix socket, by path and in the
// abstract namespace, and the watchdog interval is read as the manager
// means it.
#include "platform/service_notify.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace tovrik::platform {
namespace {

// A datagram socket bound to `name` ("@..." abstract, else a path).
class Receiver {
 public:
  explicit Receiver(const std::string& name) {
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.data(), name.size());
    if (name[0] == '@') address.sun_path[0] = '\0';
    socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
    bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0;
  }
  ~Receiver() { ::close(fd_); }
  bool bound() const { return bound_; }
  // The next datagram, or "" when none is waiting.
  std::string Take() {
    char buffer[512];
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "";
  }

 private:
  int fd_ = -1;
  bool bound_ = false;
};

TEST(ServiceNotifyTest, DatagramReachesPathAndAbstractSockets) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("notify-" + std::to_string(::getpid()))).string();
  const std::string abstract = "@tovrik-notify-" + std::to_string(::getpid());
  for (const std::string& name : {path, abstract}) {
    Receiver receiver(name);
    ASSERT_TRUE(receiver.bound()) << name;
    ServiceNotifier notifier(name, 0);
    ASSERT_TRUE(notifier.active());
    EXPECT_TRUE(notifier.Notify("READY=1\nSTATUS=listening")) << name;
    EXPECT_EQ(receiver.Take(), "READY=1\nSTATUS=listening") << name;
  }
  std::filesystem::remove(path);
}

TEST(ServiceNotifyTest, NothingIsSentWithoutAManager) {
  ServiceNotifier none;
  EXPECT_FALSE(none.active());
  EXPECT_FALSE(none.Notify("READY=1"));
  EXPECT_EQ(none.watchdog_interval_ms(), 0);
  // Names that are no socket address.
  EXPECT_FALSE(SendNotifyDatagram("relative/path", "READY=1"));
  EXPECT_FALSE(SendNotifyDatagram("@", "READY=1"));
  EXPECT_FALSE(SendNotifyDatagram("/" + std::string(200, 'x'), "READY=1"));
}

TEST(ServiceNotifyTest, WatchdogIntervalFromTheEnvironment) {
  const struct {
    const char* usec;
    const char* pid;  // null: unset
    int64_t interval_ms;
  } kCases[] = {
      {"30000000", nullptr, 15000},  // half the manager's time-out
      {"1000", nullptr, 1},          // never 0 while the watchdog is on
      {"0", nullptr, 0},
      {"junk", nullptr, 0},
      {"30000000", "1", 0},  // the watchdog of another process
      {"30000000", "self", 15000},
  };
  for (const auto& c : kCases) {
    ::setenv("NOTIFY_SOCKET", "@x", 1);
    ::setenv("WATCHDOG_USEC", c.usec, 1);
    if (c.pid == nullptr) {
      ::unsetenv("WATCHDOG_PID");
    } else {
      const std::string pid = std::string(c.pid) == "self" ? std::to_string(::getpid()) : c.pid;
      ::setenv("WATCHDOG_PID", pid.c_str(), 1);
    }
    EXPECT_EQ(ServiceNotifier::FromEnvironment().watchdog_interval_ms(), c.interval_ms) << c.usec;
  }
  ::unsetenv("NOTIFY_SOCKET");
  ::unsetenv("WATCHDOG_USEC");
  ::unsetenv("WATCHDOG_PID");
}

}  // namespace
}  // namespace tovrik::platform
