// The session from accept to greeting, with the real server object, the
// socket layer and a driven clock: the refusals of an off-line or exiting
// server and the control connection's time-out.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "server/rftps_manager.h"
#include "server/server_state.h"
#include "server/session_registry.h"
#include "session/session_factory.h"
#include "session_socket_test.h"
#include "socket/rwin_socket.h"

namespace tovrik {
namespace {

// Routes the server's messages the way the main window does.
class Hub : public platform::MessageHandler {
 public:
  // Forwards each of the three server messages to the RFTPSManager singleton. When Instance()
  // returns null, as before the server is made or after it is reset, the message is dropped and 0
  // returned.
  platform::LResult OnMessage(uint32_t msg, platform::WParam w, platform::LParam l) override {
    RFTPSManager* s = RFTPSManager::Instance();
    if (!s) return 0;
    if (msg == RFTPSManager::kMsgSessionSocket) s->OnSessionNotify(w, static_cast<uint32_t>(l));
    if (msg == RFTPSManager::kMsgListenerSocket) s->OnListenerEvent(w, static_cast<uint32_t>(l));
    if (msg == RFTPSManager::kMsgDestroySession) s->OnDestroySession(static_cast<uint32_t>(w));
    return 0;
  }
};

class AdmissionTest : public ::testing::Test {
 protected:
  // Order matters. The manual clock goes in process-wide and the socket library starts before any
  // socket exists. The window is registered so the server has a message target. Each test gets a
  // fresh directory from pid plus serial, and the shared server flags are reset before the manager
  // is made.
  AdmissionTest() : loop(clock) {
    platform::SetProcessClock(&clock);
    RWinSocket::SockLibStartup();
    window = loop.AddWindow(&hub);
    dir = std::filesystem::temp_directory_path() /
          ("tovrik-adm-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::create_directories(dir);
    config = (dir / "TOVRIK.INI").string();
    std::ofstream(config) << "[GLOBAL]\nPortNr=0\nSecurity=OFF\n";
    Server().online = true;
    Server().exit_pending = false;
    // The factory lambda captures this, so each accepted connection becomes a session posting to
    // the test's window.
    server = std::make_unique<RFTPSManager>(
        window, config, true,
        [this](std::unique_ptr<RWinSocket> c) { return MakeSession(std::move(c), window); });
    // The first server tick reads the settings and opens the listener.
    Until([&] { return server->BoundPort() != 0; });
  }
  // Tear-down runs in reverse: the server goes first while the socket library is still started,
  // then the clock is unhooked and the shared flags restored for the next test.
  ~AdmissionTest() override {
    server.reset();
    testing::ClearThroughputWindow();
    RWinSocket::SockLibCleanup();
    platform::SetProcessClock(nullptr);
    Server().online = true;
    Server().exit_pending = false;
    std::filesystem::remove_all(dir);
  }

  // Polls done for at most five seconds of real time, advancing the manual clock one timer tick
  // per round so due timers fire. On timeout it returns silently; callers check the outcome
  // themselves.
  void Until(const std::function<bool()>& done) {
    auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < stop) {
      clock.AdvanceMs(RTimer::kTickMs);
      loop.RunOnce(5);
    }
  }
  int Connect() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(server->BoundPort());
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(0, ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa));
    return fd;
  }
  // Everything the server sent until it closed (or until `until` appears).
  std::string Read(int fd, const std::string& until = "") {
    std::string got;
    char buf[1024];
    bool closed = false;
    // recv with MSG_DONTWAIT returns -1 when nothing waits, which is neither data nor close, so
    // polling goes on; 0 means the server closed.
    Until([&] {
      ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n == 0) closed = true;
      if (n > 0) got.append(buf, static_cast<size_t>(n));
      return closed || (!until.empty() && got.find(until) != std::string::npos);
    });
    return got;
  }

  static inline int serial = 0;
  platform::ManualClock clock;
  platform::EventLoop loop;
  Hub hub;
  platform::WindowHandle window;
  std::filesystem::path dir;
  std::string config;
  std::unique_ptr<RFTPSManager> server;
};

// Each case sets the flags before connecting, so the state at accept decides the first reply:
// off-line gives the unavailable reply, exiting the going-down reply, neither the greeting.
TEST_F(AdmissionTest, StateRefusalsAnswer421AndClose) {
  struct Case {
    bool online;
    bool exit_pending;
    const char* reply;
  } cases[] = {
      {false, false, "421 Server is temporarily unavailable - please try again later.\r\n"},
      {true, true, "421 Server is going down - please try again later.\r\n"},
      {true, false, "220 Tovrik FTP-Server v2.5n for WinSock ready...\r\n"},
  };
  for (const Case& c : cases) {
    Server().online = c.online;
    Server().exit_pending = c.exit_pending;
    int fd = Connect();
    EXPECT_EQ(c.reply, Read(fd, "\r\n"));
    ::close(fd);
  }
  // Going off-line keeps the listener: connections are still accepted.
  EXPECT_EQ(1u, server->ListenerAddresses().size());
}

TEST_F(AdmissionTest, IdleControlConnectionTimesOut) {
  int fd = Connect();
  ASSERT_NE(std::string::npos, Read(fd, "\r\n").find("220 "));
  // The admission time-out for receiving a command is 180 seconds.
  for (int second = 0; second < 178; ++second) {
    // Whole seconds let every timer due in that second fire; 178 stays short of 180, so the
    // session must still exist afterwards.
    clock.AdvanceMs(1000);
    loop.RunUntilIdle();
  }
  EXPECT_EQ(1, SessionRegistry::Get().size());
  // Read keeps advancing the clock a tick per round, so the remaining two seconds pass inside it
  // until the 421 arrives and the server closes.
  std::string rest = Read(fd);
  EXPECT_EQ("421 Connection timed out - closing.\r\n", rest);
  ::close(fd);
  // Removal from the registry can lag the close, so it is awaited rather than checked at once.
  Until([] { return SessionRegistry::Get().size() == 0; });
  EXPECT_EQ(0, SessionRegistry::Get().size());
}

}  // namespace
}  // namespace tovrik
