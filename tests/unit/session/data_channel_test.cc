// The data channel with real sockets on the loopback network: the PORT
// target and its bounce check, the passive listener and its accept, the
// active connect and its source-port fallback, and the time-outs on the
// driven clock. 127.0.0.2 serves as a second client address (Linux routes
// all of 127.0.0.0/8 to the loopback interface).
#include "session/data_channel.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "server/rftps_manager.h"
#include "server/session_registry.h"
#include "session_socket_test.h"

namespace tovrik::testing {
namespace {

using PortResult = DataChannel::PortResult;

// The session a channel belongs to; only its identity matters here.
class OwnerSession : public ServerSession {
 public:
  // Both identity strings refer to one empty member; tests compare registry lookups against the
  // address of this object.
  uint32_t number() const override { return 4711; }
  const std::string& user_name() const override { return empty_; }
  uint32_t local_address() const override { return 0; }
  bool anonymous() const override { return false; }
  const std::string& client_address() const override { return empty_; }
  void OnSessionSocketEvent(uint32_t, int, int) override {}
  void ResumeAfterHook(uint32_t) override {}

 private:
  std::string empty_;
};

// Builds an IPv4 socket address for `ip` and `port`. Port 0 leaves the choice to the kernel at
// bind time, and htons puts the port in network byte order.
sockaddr_in Loopback(const char* ip, uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  ::inet_pton(AF_INET, ip, &sa.sin_addr);
  return sa;
}

// Reads back the port the kernel bound `fd` to, converted to host order; it is used after binding
// to port 0.
uint16_t LocalPort(int fd) {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
  return ntohs(sa.sin_port);
}

// "PORT h1,h2,h3,h4,p1,p2" for `ip` and `port`.
std::string PortCommand(const std::string& ip, uint16_t port) {
  std::string text = ip;
  for (char& c : text)
    if (c == '.') c = ',';
  return "PORT " + text + "," + std::to_string(port / 256) + "," + std::to_string(port % 256);
}

class DataChannelTest : public SessionSocketTest {
 protected:
  // The build fails if the message the base fixture records differs from the one the manager uses
  // for session sockets, so the recorded notices are the channel's.
  static_assert(kNotifyMsg == RFTPSManager::kMsgSessionSocket);

  // owner_session is declared before channel, so it is constructed first and outlives the channel.
  DataChannelTest() : channel(&owner_session, owner_window) {}
  // Closes only the raw descriptors passed through Keep; the channel's own sockets go with the
  // channel member.
  ~DataChannelTest() override {
    for (int fd : fds_) ::close(fd);
  }

  // A listener on `ip`, any port, that never blocks an accept; the fixture
  // closes it.
  int RawListener(const char* ip, uint16_t* port) {
    // Keep runs before bind and listen, so the descriptor is closed even when a later EXPECT
    // fails. Non-blocking mode lets accept return -1 at once when no caller is queued, which both
    // the polling accept and the no-connection check rely on.
    int fd = Keep(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in sa = Loopback(ip, 0);
    EXPECT_EQ(0, ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa));
    EXPECT_EQ(0, ::listen(fd, 8));
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    *port = LocalPort(fd);
    return fd;
  }
  // A port on 127.0.0.1 that nothing uses right now.
  uint16_t FreePort() {
    // The socket is closed before returning, so no socket of this process holds the port when the
    // caller uses it.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa = Loopback("127.0.0.1", 0);
    EXPECT_EQ(0, ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa));
    uint16_t port = LocalPort(fd);
    ::close(fd);
    return port;
  }
  // Accepts on `listener` while the loop runs; returns the connection (or -1)
  // and the caller's address in `*from`.
  int AcceptWhilePumping(int listener, sockaddr_in* from) {
    // Each pump turn lets the loop advance the channel's connect, then retries the non-blocking
    // accept; fd stays -1 if PumpUntil gives up.
    int fd = -1;
    PumpUntil([&] {
      socklen_t len = sizeof *from;
      fd = ::accept(listener, reinterpret_cast<sockaddr*>(from), &len);
      return fd >= 0;
    });
    return fd < 0 ? -1 : Keep(fd);
  }
  // A client connecting from `from_ip` to 127.0.0.1:`port`.
  int ConnectFrom(const char* from_ip, uint16_t port) {
    // Binding the local end to `from_ip` makes the server see that address as the peer. The
    // blocking connect completes once the kernel queues it on the listener, before the channel
    // accepts.
    int fd = Keep(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in local = Loopback(from_ip, 0);
    EXPECT_EQ(0, ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local));
    sockaddr_in to = Loopback("127.0.0.1", port);
    EXPECT_EQ(0, ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to));
    return fd;
  }
  // Waits for the accept notification of the passive socket of `on`;
  // returns its status (-1 when none came) and the socket's ID in `*id`.
  int AwaitPassiveCaller(const DataChannel& on, uint32_t* id = nullptr) {
    // Starting at the current notice count skips notices from before the call. `seen` persists
    // across pump turns, so each notice is checked once, and the first listen notice of a passive
    // socket of `on` ends the wait.
    int status = -1;
    size_t seen = owner.notices.size();
    PumpUntil([&] {
      for (; seen < owner.notices.size() && status == -1; ++seen) {
        const Notice& n = owner.notices[seen];
        if (n.operation != WS_OP_LISTEN || !on.IsPassiveSocket(n.id)) continue;
        status = n.status;
        if (id) *id = n.id;
      }
      return status != -1;
    });
    return status;
  }
  int AwaitPassiveCaller() { return AwaitPassiveCaller(channel); }
  bool Connected(const RWinSocket* data) {
    // A null data socket fails at once; otherwise it waits for a successful connect notice for
    // that socket.
    return data && PumpUntil([&] { return HasNotice(*data, WS_OP_CONNECT, WS_OK); });
  }
  // Advances the driven clock a second at a time until a notification of
  // `operation` with WS_Timeout arrives; returns the seconds it took (0 when
  // none came within `limit`).
  int SecondsUntilTimeout(int operation, int limit) {
    // Every notice recorded so far is scanned each second, so a timeout posted before the loop is
    // counted on the first second.
    for (int second = 1; second <= limit; ++second) {
      TickSecond();
      for (const Notice& n : owner.notices)
        if (n.operation == operation && n.status == WS_Timeout) return second;
    }
    return 0;
  }
  // Records `fd` for the destructor to close and returns it unchanged.
  int Keep(int fd) {
    fds_.push_back(fd);
    return fd;
  }

  OwnerSession owner_session;
  DataChannel channel;
  std::vector<int> fds_;
};

// Addresses 0,0,0,0 and 255,255,255,255 pass when the bounce check is off. With the check on, any
// address other than the client's gives kBounce, yet a malformed line still gives kSyntax, so
// syntax is judged first.
TEST_F(DataChannelTest, PortArgumentIsCheckedBeforeAnythingChanges) {
  const struct {
    const char* line;
    bool block_bounce;
    PortResult result;
  } kCases[] = {
      {"PORT 127,0,0,1,4,1", false, PortResult::kOk},
      {"PORT 127,0,0,1,4,1", true, PortResult::kOk},
      {"PORT 0,0,0,0,0,0", false, PortResult::kOk},
      {"PORT 255,255,255,255,255,255", false, PortResult::kOk},
      {"port 127,0,0,1,4,1", true, PortResult::kOk},
      {"PORT 127,0,0,1,4", false, PortResult::kSyntax},
      {"PORT 127,0,0,1", false, PortResult::kSyntax},
      {"PORT", false, PortResult::kSyntax},
      {"PORT 127.0.0.1.4.1", false, PortResult::kSyntax},
      {"PORT a,b,c,d,e,f", false, PortResult::kSyntax},
      {"PORT 127,0,0,1,256,1", false, PortResult::kSyntax},
      {"PORT 127,0,0,1,4,256", false, PortResult::kSyntax},
      {"PORT 256,0,0,1,4,1", false, PortResult::kSyntax},
      {"PORT 127,0,0,-1,4,1", false, PortResult::kSyntax},
      {"PORT 127,0,0,1,-4,1", true, PortResult::kSyntax},
      {"PORT 127,0,0,2,4,1", true, PortResult::kBounce},
      {"PORT 10,0,0,1,4,1", true, PortResult::kBounce},
      {"PORT 127,0,0,2,4,1", false, PortResult::kOk},
  };
  for (const auto& c : kCases) {
    DataChannel fresh(&owner_session, owner_window);
    // The channel must be listening before the call so the test can see whether the answer ends
    // passive mode.
    ASSERT_NE(0, fresh.OpenPassive("127.0.0.1"));
    EXPECT_EQ(c.result, fresh.SetActiveTarget(c.line, "127.0.0.1", c.block_bounce)) << c.line;
    // A syntax error leaves passive mode alone; every other answer ends it.
    bool passive_kept = c.result == PortResult::kSyntax;
    EXPECT_EQ(passive_kept, fresh.listening()) << c.line;
    EXPECT_EQ(passive_kept, fresh.passive_mode()) << c.line;
  }
}

TEST_F(DataChannelTest, ActiveConnectionGoesToThePortTargetFromTheFixedSourcePort) {
  uint16_t target_port;
  int target = RawListener("127.0.0.1", &target_port);
  uint16_t source = FreePort();
  // The fixed source port is one below the default target's port: giving source + 1 yields source.
  channel.UseDefaultTarget("127.0.0.1", static_cast<uint16_t>(source + 1));
  EXPECT_EQ(source, channel.source_port());
  ASSERT_EQ(PortResult::kOk,
            channel.SetActiveTarget(PortCommand("127.0.0.1", target_port), "127.0.0.1", true));
  // Starts true, so a false afterwards shows that OpenActive wrote it.
  bool used_any_port = true;
  ASSERT_EQ(WS_OK, channel.OpenActive("127.0.0.1", &used_any_port));
  EXPECT_FALSE(used_any_port);
  ASSERT_TRUE(Connected(channel.data()));
  sockaddr_in from{};
  ASSERT_GE(AcceptWhilePumping(target, &from), 0);
  // The target sees the connection arrive from the fixed source port.
  EXPECT_EQ(source, ntohs(from.sin_port));
  // The session finds its data socket through the registry.
  EXPECT_EQ(&owner_session, SessionRegistry::Get().FindBySocket(channel.data()->id()));
}

TEST_F(DataChannelTest, RefusedSourcePortFallsBackToAnyPort) {
  uint16_t target_port;
  int target = RawListener("127.0.0.1", &target_port);
  // A listener holds the fixed source port, so binding it fails.
  uint16_t taken;
  RawListener("127.0.0.1", &taken);
  // With taken + 1 as the default port, the fixed source port is the one the listener already
  // holds.
  channel.UseDefaultTarget("127.0.0.1", static_cast<uint16_t>(taken + 1));
  ASSERT_EQ(PortResult::kOk,
            channel.SetActiveTarget(PortCommand("127.0.0.1", target_port), "127.0.0.1", false));
  // Starts false, so a true afterwards shows the fallback was reported.
  bool used_any_port = false;
  ASSERT_EQ(WS_OK, channel.OpenActive("127.0.0.1", &used_any_port));
  EXPECT_TRUE(used_any_port);
  ASSERT_TRUE(Connected(channel.data()));
  sockaddr_in from{};
  ASSERT_GE(AcceptWhilePumping(target, &from), 0);
  // The source port came from the fallback, not from the held port.
  EXPECT_NE(taken, ntohs(from.sin_port));
  EXPECT_EQ(&owner_session, SessionRegistry::Get().FindBySocket(channel.data()->id()));
}

// No PORT command is given, so OpenActive connects to the address and port passed to
// UseDefaultTarget.
TEST_F(DataChannelTest, WithoutPortTheConnectionGoesToTheControlPortOfTheClient) {
  uint16_t client_port;
  int client = RawListener("127.0.0.1", &client_port);
  channel.UseDefaultTarget("127.0.0.1", client_port);
  bool used_any_port = false;
  ASSERT_EQ(WS_OK, channel.OpenActive("127.0.0.1", &used_any_port));
  ASSERT_TRUE(Connected(channel.data()));
  sockaddr_in from{};
  EXPECT_GE(AcceptWhilePumping(client, &from), 0);
}

TEST_F(DataChannelTest, RefusedBounceKeepsThePreviousTarget) {
  uint16_t first_port;
  int first = RawListener("127.0.0.1", &first_port);
  uint16_t other_port;
  int other = RawListener("127.0.0.2", &other_port);
  // Nothing listens on the default target's port, so a connection can only succeed through a
  // stored PORT target.
  channel.UseDefaultTarget("127.0.0.1", FreePort());
  ASSERT_EQ(PortResult::kOk,
            channel.SetActiveTarget(PortCommand("127.0.0.1", first_port), "127.0.0.1", true));
  // The refused command must not replace the target set by the accepted one.
  EXPECT_EQ(PortResult::kBounce,
            channel.SetActiveTarget(PortCommand("127.0.0.2", other_port), "127.0.0.1", true));
  bool used_any_port = false;
  ASSERT_EQ(WS_OK, channel.OpenActive("127.0.0.1", &used_any_port));
  ASSERT_TRUE(Connected(channel.data()));
  sockaddr_in from{};
  EXPECT_GE(AcceptWhilePumping(first, &from), 0);
  // `other` is non-blocking, so accept fails at once when no connection is queued.
  EXPECT_LT(::accept(other, nullptr, nullptr), 0) << "the refused target got a connection";
}

TEST_F(DataChannelTest, WithoutTheBounceCheckAnyAddressIsATarget) {
  uint16_t other_port;
  int other = RawListener("127.0.0.2", &other_port);
  channel.UseDefaultTarget("127.0.0.1", FreePort());
  ASSERT_EQ(PortResult::kOk,
            channel.SetActiveTarget(PortCommand("127.0.0.2", other_port), "127.0.0.1", false));
  bool used_any_port = false;
  ASSERT_EQ(WS_OK, channel.OpenActive("127.0.0.1", &used_any_port));
  ASSERT_TRUE(Connected(channel.data()));
  sockaddr_in from{};
  EXPECT_GE(AcceptWhilePumping(other, &from), 0);
}

TEST_F(DataChannelTest, FailedActiveOpenLeavesNoDataSocket) {
  // No target at all: the host is unknown and nothing stays behind.
  bool used_any_port = false;
  EXPECT_NE(WS_OK, channel.OpenActive("127.0.0.1", &used_any_port));
  EXPECT_EQ(nullptr, channel.data());
}

TEST_F(DataChannelTest, PassiveConnectionFromTheClientIsTaken) {
  // OpenPassive returns the listening port, or 0 when it cannot listen.
  uint16_t port = channel.OpenPassive("127.0.0.1");
  ASSERT_NE(0, port);
  EXPECT_TRUE(channel.passive_mode());
  EXPECT_TRUE(channel.listening());
  int client = ConnectFrom("127.0.0.1", port);
  // The listener's accept notice must arrive through the loop before AcceptPassive has a caller to
  // take.
  int status = AwaitPassiveCaller();
  ASSERT_EQ(WS_OK, status);
  ASSERT_TRUE(channel.AcceptPassive(&status, "127.0.0.1", true));
  EXPECT_EQ(WS_OK, status);
  ASSERT_NE(nullptr, channel.data());
  EXPECT_EQ("127.0.0.1", channel.data()->GetPeerIP());
  // Taking the caller leaves the channel neither listening nor in passive mode.
  EXPECT_FALSE(channel.listening());
  EXPECT_FALSE(channel.passive_mode());
  EXPECT_EQ(&owner_session, SessionRegistry::Get().FindBySocket(channel.data()->id()));
  // The connection carries data.
  static const char kHello[] = "hello";
  ASSERT_EQ(WS_OK, channel.data()->SendBlock(kHello, 5));
  // Eight zeroed bytes leave room for the terminator the string comparison needs, and MSG_DONTWAIT
  // keeps recv from blocking the pump.
  char got[8] = {};
  PumpUntil([&] { return ::recv(client, got, sizeof got, MSG_DONTWAIT) == 5; });
  EXPECT_STREQ("hello", got);
}

TEST_F(DataChannelTest, PassiveAcceptWithoutCallerIsIgnored) {
  ASSERT_NE(0, channel.OpenPassive("127.0.0.1"));
  int status = WS_OK;
  // AcceptPassive returns false when no caller is queued, and it keeps the listener and passive
  // mode.
  EXPECT_FALSE(channel.AcceptPassive(&status, "127.0.0.1", true));
  EXPECT_EQ(nullptr, channel.data());
  EXPECT_TRUE(channel.listening());
  EXPECT_TRUE(channel.passive_mode());
}

TEST_F(DataChannelTest, PassiveBounceCheckRefusesOtherCallersAndWaitsOn) {
  uint16_t port = channel.OpenPassive("127.0.0.1");
  ASSERT_NE(0, port);
  int stranger = ConnectFrom("127.0.0.2", port);
  int status = AwaitPassiveCaller();
  ASSERT_EQ(WS_OK, status);
  EXPECT_FALSE(channel.AcceptPassive(&status, "127.0.0.1", true));
  EXPECT_EQ(nullptr, channel.data());
  EXPECT_TRUE(channel.listening());
  EXPECT_TRUE(channel.passive_mode());
  // The stranger's connection is closed.
  char byte;
  // A closed connection shows as end of stream (0) or as an error other than would-block, such as
  // a reset.
  EXPECT_TRUE(PumpUntil([&] {
    ssize_t n = ::recv(stranger, &byte, 1, MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
  }));
  // The client itself still gets through.
  ConnectFrom("127.0.0.1", port);
  status = AwaitPassiveCaller();
  ASSERT_TRUE(channel.AcceptPassive(&status, "127.0.0.1", true));
  ASSERT_NE(nullptr, channel.data());
  EXPECT_EQ("127.0.0.1", channel.data()->GetPeerIP());
}

TEST_F(DataChannelTest, PassiveCallerFromAnotherAddressIsTakenWithoutTheCheck) {
  uint16_t port = channel.OpenPassive("127.0.0.1");
  ASSERT_NE(0, port);
  ConnectFrom("127.0.0.2", port);
  int status = AwaitPassiveCaller();
  ASSERT_TRUE(channel.AcceptPassive(&status, "127.0.0.1", false));
  ASSERT_NE(nullptr, channel.data());
  EXPECT_EQ("127.0.0.2", channel.data()->GetPeerIP());
}

TEST_F(DataChannelTest, NewPassiveListenerReplacesTheFirst) {
  uint16_t first = channel.OpenPassive("127.0.0.1");
  ASSERT_NE(0, first);
  uint32_t first_id = 0;
  ConnectFrom("127.0.0.1", first);
  ASSERT_EQ(WS_OK, AwaitPassiveCaller(channel, &first_id));
  uint16_t second = channel.OpenPassive("127.0.0.1");
  ASSERT_NE(0, second);
  EXPECT_TRUE(channel.listening());
  // first_id came from the first listener's notice; after the second OpenPassive the channel no
  // longer owns that socket.
  EXPECT_FALSE(channel.IsPassiveSocket(first_id));
  // The first listener is gone, also from the registry.
  EXPECT_EQ(nullptr, SessionRegistry::Get().FindBySocket(first_id));
  int fd = Keep(::socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in to = Loopback("127.0.0.1", first);
  // Nothing listens on the first port any more, so connect fails.
  EXPECT_NE(0, ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to));
}

TEST_F(DataChannelTest, PassiveListenerOnAForeignAddressFails) {
  // OpenPassive returns 0 when it cannot listen on the address, and it leaves neither flag set.
  EXPECT_EQ(0, channel.OpenPassive("192.0.2.1"));
  EXPECT_FALSE(channel.listening());
  EXPECT_FALSE(channel.passive_mode());
}

TEST_F(DataChannelTest, SocketsLeaveTheRegistryWithTheChannel) {
  uint32_t passive_id = 0;
  uint32_t data_id = 0;
  {
    DataChannel scoped(&owner_session, owner_window);
    ConnectFrom("127.0.0.1", scoped.OpenPassive("127.0.0.1"));
    int status = AwaitPassiveCaller(scoped);
    ASSERT_TRUE(scoped.AcceptPassive(&status, "127.0.0.1", false));
    data_id = scoped.data()->id();
    // A second listener is opened while the data socket is still held, so the channel is destroyed
    // holding both.
    ConnectFrom("127.0.0.1", scoped.OpenPassive("127.0.0.1"));
    ASSERT_EQ(WS_OK, AwaitPassiveCaller(scoped, &passive_id));
    ASSERT_EQ(&owner_session, SessionRegistry::Get().FindBySocket(data_id));
    ASSERT_EQ(&owner_session, SessionRegistry::Get().FindBySocket(passive_id));
  }
  // Destroying the channel removed both socket IDs from the registry.
  EXPECT_EQ(nullptr, SessionRegistry::Get().FindBySocket(data_id));
  EXPECT_EQ(nullptr, SessionRegistry::Get().FindBySocket(passive_id));
}

TEST_F(DataChannelTest, PassiveConnectionThatNeverComesTimesOut) {
  ASSERT_NE(0, channel.OpenPassive("127.0.0.1"));
  // The timeout is five seconds on the driven clock, and its notice may land in the fifth or the
  // sixth simulated second.
  channel.ArmConnectTimeout(5);
  int seconds = SecondsUntilTimeout(WS_OP_LISTEN, 30);
  EXPECT_GE(seconds, 5);
  EXPECT_LE(seconds, 6);
}

TEST_F(DataChannelTest, TransferTimeOutEndsAnIdleReceive) {
  uint16_t port = channel.OpenPassive("127.0.0.1");
  ConnectFrom("127.0.0.1", port);
  int status = AwaitPassiveCaller();
  ASSERT_TRUE(channel.AcceptPassive(&status, "127.0.0.1", true));
  channel.ArmTransferTimeouts(7);
  char buffer[64];
  // The receive starts with nothing sent by the client, so only the transfer timeout can end it.
  ASSERT_EQ(WS_OK, channel.data()->ReceiveBlock(buffer, sizeof buffer));
  int seconds = SecondsUntilTimeout(WS_OP_RECEIVE, 30);
  EXPECT_GE(seconds, 7);
  EXPECT_LE(seconds, 8);
}

// Zero-copy sending needs binary type, a regular file, and neither a session nor a global speed
// limit; any one of these alone blocks it.
TEST_F(DataChannelTest, OnlyUnlimitedBinaryDownloadsOfRegularFilesGoStraightFromTheFile) {
  const struct {
    const char* name;
    bool ascii;
    bool regular_file;
    int64_t session_limit;
    int64_t global_limit;
    bool zero_copy;
  } kCases[] = {
      {"binary, regular file, no limit", false, true, 0, 0, true},
      {"TYPE A", true, true, 0, 0, false},
      {"a device or an empty file", false, false, 0, 0, false},
      {"session speed limit", false, true, 100000, 0, false},
      {"global speed limit", false, true, 0, 100000, false},
  };
  for (const auto& c : kCases) {
    channel.set_speed_limit(c.session_limit);
    // The global limit is process-wide and is reset after the loop so later tests run unlimited.
    RWinSocket::SetSpeedLimit(c.global_limit);
    EXPECT_EQ(c.zero_copy, channel.CanSendFromFile(c.ascii, c.regular_file)) << c.name;
  }
  RWinSocket::SetSpeedLimit(0);
}

}  // namespace
}  // namespace tovrik::testing
