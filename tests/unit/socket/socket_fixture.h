// A socket-layer test bench: a driven clock, a main loop, an owner window that
// records every notification, and blocking peer sockets on 127.0.0.1.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "socket/rwin_socket.h"

namespace tovrik::testing {

struct Notice {
  int operation;
  int status;
  uint32_t id;
  bool operator==(const Notice& o) const {
    return operation == o.operation && status == o.status && id == o.id;
  }
};

inline std::ostream& operator<<(std::ostream& os, const Notice& n) {
  return os << "(" << n.operation << "," << WsStatusName(n.status) << ",id=" << n.id << ")";
}

class Recorder : public platform::MessageHandler {
 public:
  platform::LResult OnMessage(uint32_t, platform::WParam w, platform::LParam l) override {
    notices.push_back({NotifyOperation(static_cast<uint32_t>(w)),
                       NotifyStatus(static_cast<uint32_t>(w)), static_cast<uint32_t>(l)});
    if (on_notice) on_notice(notices.back());
    return 0;
  }
  std::vector<Notice> notices;
  std::function<void(const Notice&)> on_notice;
};

class SocketTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kNotifyMsg = 1024;

  SocketTest() : loop(clock) {
    platform::SetProcessClock(&clock);
    RWinSocket::SockLibStartup();
    owner_window = loop.AddWindow(&owner);
  }
  ~SocketTest() override {
    server_.reset();
    listener_.reset();
    RWinSocket::SetSpeedLimit(0);
    RWinSocket::SockLibCleanup();
    platform::SetProcessClock(nullptr);
  }

  // Runs the loop until `done` holds or about two seconds of real time pass.
  bool PumpUntil(const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      loop.RunOnce(5);
    }
    return true;
  }
  void Pump(int turns = 50) {
    for (int i = 0; i < turns; ++i) loop.RunOnce(1);
  }
  // One second of driven time: the clock moves and the layer's tick runs.
  void TickSecond() {
    clock.AdvanceMs(1000);
    loop.RunUntilIdle();
  }

  std::vector<Notice> NoticesFor(const RWinSocket& s, int operation = 0) const {
    std::vector<Notice> out;
    for (const Notice& n : owner.notices)
      if (n.id == s.id() && (operation == 0 || n.operation == operation)) out.push_back(n);
    return out;
  }
  bool HasNotice(const RWinSocket& s, int operation, int status) const {
    for (const Notice& n : NoticesFor(s, operation))
      if (n.status == status) return true;
    return false;
  }

  // A listener on an ephemeral loopback port; returns the port.
  uint16_t StartListener(RWinSocket& listener) {
    EXPECT_EQ(WS_OK, listener.Listen(0, true, "127.0.0.1"));
    return listener.GetLocalPort();
  }
  // Connects a blocking peer to `port` and accepts it into `server`.
  int ConnectPeer(RWinSocket& listener, RWinSocket& server) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(listener.GetLocalPort());
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(0, ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa));
    EXPECT_TRUE(PumpUntil([&] { return HasNotice(listener, WS_OP_LISTEN, WS_OK); }));
    EXPECT_EQ(WS_OK, server.AcceptHost(listener));
    return fd;
  }
  // A listener on loopback and a server socket that accepted a blocking peer;
  // the fixture owns both sockets. Returns the server side.
  RWinSocket& AcceptedServer(int* peer) {
    listener_ = std::make_unique<RWinSocket>(owner_window, kNotifyMsg);
    StartListener(*listener_);
    server_ = std::make_unique<RWinSocket>(owner_window, kNotifyMsg);
    *peer = ConnectPeer(*listener_, *server_);
    return *server_;
  }
  static void PeerSend(int fd, const std::string& data) {
    ASSERT_EQ(static_cast<ssize_t>(data.size()), ::send(fd, data.data(), data.size(), 0));
  }
  // Reads from the peer while the loop runs, until `want` bytes, the peer's
  // end of stream, or about two seconds.
  std::string PeerReceive(int fd, size_t want) {
    std::string out;
    char buf[8192];
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (out.size() < want && std::chrono::steady_clock::now() < until) {
      ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n == 0) break;
      if (n > 0)
        out.append(buf, static_cast<size_t>(n));
      else
        loop.RunOnce(2);
    }
    return out;
  }
  static void PeerReset(int fd) {
    linger l{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(fd);
  }

  platform::ManualClock clock;
  platform::EventLoop loop;
  std::unique_ptr<RWinSocket> listener_;
  std::unique_ptr<RWinSocket> server_;
  Recorder owner;
  platform::WindowHandle owner_window;
};

}  // namespace tovrik::testing
