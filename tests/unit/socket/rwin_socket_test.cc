#include "socket/rwin_socket.h"

#include <cstring>

#include "platform/resolver.h"
#include "socket_fixture.h"

namespace tovrik::testing {
namespace {

using Listen = SocketTest;

TEST_F(Listen, ReportsBusyPortUnknownAddressAndBusyObject) {
  RWinSocket first(owner_window, kNotifyMsg);
  uint16_t port = StartListener(first);
  RWinSocket second(owner_window, kNotifyMsg);
  EXPECT_EQ(WS_PortUsed, second.Listen(port, false, "127.0.0.1"));
  RWinSocket foreign(owner_window, kNotifyMsg);
  EXPECT_EQ(WS_UnknownIP, foreign.Listen(0, false, "192.0.2.1"));
  EXPECT_EQ(WS_Busy, first.Listen(0, false, "127.0.0.1"));
}

TEST_F(Listen, AcceptWithoutWaitingConnectionAndOnDatagramSocket) {
  RWinSocket listener(owner_window, kNotifyMsg);
  StartListener(listener);
  RWinSocket server(owner_window, kNotifyMsg);
  EXPECT_EQ(WS_NoCaller, server.AcceptHost(listener));
  RWinSocket udp(owner_window, kNotifyMsg, RWinSocket::kKindUdp);
  EXPECT_EQ(WS_WrongType, udp.AcceptHost(listener));
}

TEST_F(Listen, DefaultListenTimeoutNeverExpires) {
  RWinSocket listener(owner_window, kNotifyMsg);
  StartListener(listener);
  for (int i = 0; i < 400; ++i) RWinSocket::Tick();
  Pump(2);
  EXPECT_TRUE(listener.IsListening());
  EXPECT_TRUE(NoticesFor(listener).empty());
}

using Lines = SocketTest;

struct LineCase {
  const char* name;
  std::string input;
  int buffer;
  std::vector<std::string> lines;  // lines expected, in order
};

class LineScan : public SocketTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineScan, SplitsInputIntoLines) {
  const LineCase& c = GetParam();
  int peer;
  RWinSocket& server = AcceptedServer(&peer);
  ASSERT_EQ(WS_OK, server.InitRecLine(c.buffer, 0));
  PeerSend(peer, c.input);
  std::vector<std::string> got;
  char line[4096];
  PumpUntil([&] {
    while (server.ReceiveLine(line, sizeof line) == WS_OK) got.push_back(line);
    return got.size() >= c.lines.size();
  });
  Pump(20);
  while (server.ReceiveLine(line, sizeof line) == WS_OK) got.push_back(line);
  EXPECT_EQ(c.lines, got);
  ::close(peer);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineScan,
    ::testing::Values(
        LineCase{"TwoLinesInOneChunk", "USER a\r\nPASS b\r\n", 512, {"USER a", "PASS b"}},
        LineCase{"BareLfNeverEndsALine", "NOOP\nNOOP\n", 512, {}},
        LineCase{"LfAndNulDropped", std::string("NO\0OP\r\n", 7), 512, {"NOOP"}},
        LineCase{"LongLineCutAt511",
                 std::string(600, 'x') + "\r\n",
                 512,
                 {std::string(511, 'x'), std::string(88, 'x')}},
        LineCase{"CrAloneEndsLine", "A\rB\r", 512, {"A", "B"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Lines, LfOnlyLineCompletesWhenCrArrives) {
  int peer;
  RWinSocket& server = AcceptedServer(&peer);
  ASSERT_EQ(WS_OK, server.InitRecLine(512, 0));
  PeerSend(peer, "NOOP\n");
  Pump(30);
  char line[64];
  EXPECT_EQ(WS_Nothing, server.ReceiveLine(line, sizeof line));
  PeerSend(peer, "\r");
  ASSERT_TRUE(PumpUntil([&] { return HasNotice(server, WS_OP_RECEIVE, WS_OK); }));
  EXPECT_EQ(WS_OK, server.ReceiveLine(line, sizeof line));
  EXPECT_STREQ("NOOP", line);
  ::close(peer);
}

TEST_F(Lines, SecondLineIsNotifiedOnlyAfterFirstIsTaken) {
  int peer;
  RWinSocket& server = AcceptedServer(&peer);
  ASSERT_EQ(WS_OK, server.InitRecLine(512, 0));
  PeerSend(peer, "ONE\r\nTWO\r\n");
  ASSERT_TRUE(PumpUntil([&] { return HasNotice(server, WS_OP_RECEIVE, WS_OK); }));
  Pump(20);
  EXPECT_EQ(1u, NoticesFor(server, WS_OP_RECEIVE).size());
  char line[64];
  ASSERT_EQ(WS_OK, server.ReceiveLine(line, sizeof line));
  EXPECT_STREQ("ONE", line);
  Pump(5);
  EXPECT_EQ(2u, NoticesFor(server, WS_OP_RECEIVE).size());
  ASSERT_EQ(WS_OK, server.ReceiveLine(line, sizeof line));
  EXPECT_STREQ("TWO", line);
  ::close(peer);
}

TEST_F(Lines, SmallCallerBufferGetsLineInPieces) {
  int peer;
  RWinSocket& server = AcceptedServer(&peer);
  ASSERT_EQ(WS_OK, server.InitRecLine(512, 0));
  PeerSend(peer, "abcdefghijklmnopqrst\r\n");
  ASSERT_TRUE(PumpUntil([&] { return HasNotice(server, WS_OP_RECEIVE, WS_OK); }));
  char line[10];
  EXPECT_EQ(WS_More, server.ReceiveLine(line, sizeof line));
  EXPECT_STREQ("abcdefghi", line);
  char rest[64];
  EXPECT_EQ(WS_OK, server.ReceiveLine(rest, sizeof rest));
  EXPECT_STREQ("jklmnopqrst", rest);  // nothing of the line is lost
  EXPECT_EQ(WS_Error, server.ReceiveLine(rest, 2));
  ::close(peer);
}

TEST_F(Lines, SendLineCutsAtMaximumLength) {
  int peer;
  RWinSocket& server = AcceptedServer(&peer);
  ASSERT_EQ(WS_OK, server.InitSendLine(8));
  ASSERT_TRUE(PumpUntil([&] { return HasNotice(server, WS_OP_SEND, WS_OK); }));
  EXPECT_EQ(WS_OK, server.SendLine("12345678"));
  EXPECT_EQ(WS_Busy, server.SendLine("x"));
  EXPECT_EQ("12345678\r\n", PeerReceive(peer, 10));
  ASSERT_TRUE(PumpUntil([&] { return NoticesFor(server, WS_OP_SEND).size() == 2; }));
  EXPECT_EQ(WS_More, server.SendLine("123456789"));
  EXPECT_EQ("12345678\r\n", PeerReceive(peer, 10));
  ::close(peer);
}

using Close = SocketTest;

TEST_F(Close, PeerCloseDeliversHeldLinesBeforeClose) {
  int peer;
  RWinSocket& server = AcceptedServer(&peer);
  ASSERT_EQ(WS_OK, server.InitRecLine(512, 0));
  PeerSend(peer, "A\r\nB\r\npartial");
  ::close(peer);
  std::vector<std::string> got;
  char line[64];
  ASSERT_TRUE(PumpUntil([&] {
    while (server.ReceiveLine(line, sizeof line) == WS_OK) got.push_back(line);
    return HasNotice(server, WS_OP_CLOSE, WS_SoftClose);
  }));
  EXPECT_EQ((std::vector<std::string>{"A", "B"}), got);
  std::vector<Notice> tail = NoticesFor(server);
  ASSERT_GE(tail.size(), 2u);
  EXPECT_EQ((Notice{WS_OP_RECEIVE, WS_SoftClose, server.id()}), tail[tail.size() - 2]);
  EXPECT_EQ((Notice{WS_OP_CLOSE, WS_SoftClose, server.id()}), tail.back());
  EXPECT_FALSE(server.IsOpen());
}

TEST_F(Close, ResetWithoutPendingReceiveNotifiesReset) {
  int peer;
  RWinSocket& server = AcceptedServer(&peer);
  PeerReset(peer);
  ASSERT_TRUE(PumpUntil([&] { return !NoticesFor(server, WS_OP_CLOSE).empty(); }));
  EXPECT_EQ((Notice{WS_OP_CLOSE, WS_Reset, server.id()}), NoticesFor(server).back());
}

TEST_F(Close, ResetWithPendingReceiveEndsItWithReset) {
  int peer;
  RWinSocket& server = AcceptedServer(&peer);
  char in[64];
  ASSERT_EQ(WS_OK, server.ReceiveBlock(in, sizeof in));
  PeerSend(peer, "abc");
  Pump(5);
  PeerReset(peer);
  ASSERT_TRUE(PumpUntil([&] { return !NoticesFor(server, WS_OP_CLOSE).empty(); }));
  // A reset is no orderly end: the receive and the close both say so.
  std::vector<Notice> notices = NoticesFor(server);
  ASSERT_GE(notices.size(), 2u);
  EXPECT_EQ((Notice{WS_OP_RECEIVE, WS_Reset, server.id()}), notices[notices.size() - 2]);
  EXPECT_EQ((Notice{WS_OP_CLOSE, WS_Reset, server.id()}), notices.back());
}

TEST_F(Close, DelayedDisconnectClosesAfterFiveTicks) {
  int peer;
  RWinSocket& server = AcceptedServer(&peer);
  EXPECT_EQ(WS_Busy, server.DisconnectHost(5));
  for (int i = 0; i < 4; ++i) TickSecond();
  EXPECT_TRUE(server.IsOpen());
  TickSecond();
  EXPECT_FALSE(server.IsOpen());
  EXPECT_TRUE(HasNotice(server, WS_OP_CLOSE, WS_SoftClose));
  EXPECT_EQ("", PeerReceive(peer, 1));  // the peer sees an orderly end
  EXPECT_EQ(WS_NotCon, server.DisconnectHost(0));
  ::close(peer);
}

TEST_F(Close, AbortAllNotifiesSendThenReceiveAndKeepsSocketOpen) {
  int peer;
  RWinSocket& server = AcceptedServer(&peer);
  static char big[1 << 20];
  char in[16];
  ASSERT_EQ(WS_OK, server.SendBlock(big, sizeof big));
  ASSERT_EQ(WS_OK, server.ReceiveBlock(in, sizeof in));
  server.Abort(WS_TYPE_ALL);
  Pump(5);
  std::vector<Notice> n = NoticesFor(server);
  ASSERT_EQ(2u, n.size());
  EXPECT_EQ((Notice{WS_OP_SEND, WS_Aborted, server.id()}), n[0]);
  EXPECT_EQ((Notice{WS_OP_RECEIVE, WS_Aborted, server.id()}), n[1]);
  EXPECT_TRUE(server.IsOpen());
  ::close(peer);
}

using Notifications = SocketTest;

TEST_F(Notifications, FullOwnerQueueDefersInOrder) {
  int peer;
  RWinSocket& server = AcceptedServer(&peer);
  owner.notices.clear();
  loop.SetPostLimit(0);
  static char data[100];
  ASSERT_EQ(WS_OK, server.SendBlock(data, 0));  // completes in the write step
  Pump(5);
  server.Abort(WS_TYPE_ALL);
  ASSERT_EQ(WS_OK, server.ReceiveBlock(data, 10));
  server.Abort(WS_TYPE_REC);
  EXPECT_TRUE(owner.notices.empty());
  loop.SetPostLimit(platform::EventLoop::kDefaultPostLimit);
  TickSecond();
  std::vector<Notice> n = NoticesFor(server);
  ASSERT_EQ(2u, n.size());
  EXPECT_EQ((Notice{WS_OP_SEND, WS_OK, server.id()}), n[0]);
  EXPECT_EQ((Notice{WS_OP_RECEIVE, WS_Aborted, server.id()}), n[1]);
  ::close(peer);
}

using Connect = SocketTest;

TEST_F(Connect, UnresolvableNameGivesOneConnectNotice) {
  platform::SetResolverForTesting(
      [](const std::string&, bool, std::string*) { return platform::NetError::kHostNotFound; });
  RWinSocket client(owner_window, kNotifyMsg);
  EXPECT_EQ(WS_OK, client.CallHost("no-such-host.invalid", 21));
  ASSERT_TRUE(PumpUntil([&] { return !NoticesFor(client).empty(); }));
  Pump(10);
  platform::SetResolverForTesting(nullptr);
  EXPECT_EQ((std::vector<Notice>{{WS_OP_CONNECT, WS_HostUnknown, client.id()}}),
            NoticesFor(client));
}

TEST_F(Connect, NameResolvedThenConnected) {
  platform::SetResolverForTesting([](const std::string& name, bool, std::string* out) {
    *out = "127.0.0.1";
    return name == "ftp.example" ? platform::NetError::kOk : platform::NetError::kHostNotFound;
  });
  RWinSocket listener(owner_window, kNotifyMsg);
  uint16_t port = StartListener(listener);
  RWinSocket client(owner_window, kNotifyMsg);
  EXPECT_EQ(WS_OK, client.CallHost("ftp.example", port));
  ASSERT_TRUE(PumpUntil([&] { return !NoticesFor(client).empty(); }));
  platform::SetResolverForTesting(nullptr);
  EXPECT_EQ((std::vector<Notice>{{WS_OP_CONNECT, WS_OK, client.id()}}), NoticesFor(client));
  EXPECT_TRUE(client.IsOpen());
}

TEST_F(Connect, RefusedPortNotifiesRefused) {
  uint16_t port;
  {
    RWinSocket gone(owner_window, kNotifyMsg);
    port = StartListener(gone);
  }
  RWinSocket client(owner_window, kNotifyMsg);
  ASSERT_EQ(WS_OK, client.CallHost("127.0.0.1", port));
  ASSERT_TRUE(PumpUntil([&] { return !NoticesFor(client).empty(); }));
  EXPECT_EQ((Notice{WS_OP_CONNECT, WS_ConRefused, client.id()}), NoticesFor(client).front());
  EXPECT_FALSE(client.IsConnecting());
}

TEST_F(Connect, ReverseLookupWithoutNameKeepsAddress) {
  platform::SetResolverForTesting(
      [](const std::string&, bool, std::string*) { return platform::NetError::kHostNotFound; });
  RWinSocket s(owner_window, kNotifyMsg);
  char text[64] = "192.0.2.7";
  ASSERT_EQ(WS_OK, s.DNSLookup(text, sizeof text));
  EXPECT_EQ(WS_Busy, s.DNSLookup(text, sizeof text));
  ASSERT_TRUE(PumpUntil([&] { return !NoticesFor(s).empty(); }));
  platform::SetResolverForTesting(nullptr);
  EXPECT_EQ((Notice{WS_OP_LOOKUP, WS_HostUnknown, s.id()}), NoticesFor(s).front());
  EXPECT_STREQ("192.0.2.7", text);
}

using Timeouts = SocketTest;

TEST_F(Timeouts, ZeroKeepsValueAndNegativeDisables) {
  int peer;
  RWinSocket& server = AcceptedServer(&peer);
  char buf[16];
  server.SetTimeOut(0, 0, 0, 3, 0, true);
  server.SetTimeOut(0, 0, 0, 0, 0, true);  // 0 keeps the 3 seconds
  ASSERT_EQ(WS_OK, server.ReceiveBlock(buf, sizeof buf));
  Pump(5);
  for (int i = 0; i < 2; ++i) TickSecond();
  EXPECT_TRUE(server.IsReceiving());
  TickSecond();
  EXPECT_TRUE(HasNotice(server, WS_OP_RECEIVE, WS_Timeout));
  server.SetTimeOut(0, 0, 0, -5, 0, true);
  ASSERT_EQ(WS_OK, server.ReceiveBlock(buf, sizeof buf));
  for (int i = 0; i < 10; ++i) TickSecond();
  EXPECT_EQ(1u, NoticesFor(server, WS_OP_RECEIVE).size());
  EXPECT_TRUE(server.IsReceiving());
  ::close(peer);
}

using SpeedLimits = SocketTest;

TEST_F(SpeedLimits, GlobalLimitSpreadsBlockOverTicks) {
  int peer;
  RWinSocket& server = AcceptedServer(&peer);
  RWinSocket::SetSpeedLimit(1000);
  static char block[10000];
  int64_t sent = 0;
  ASSERT_EQ(WS_OK, server.SendBlock(block, sizeof block, &sent));
  int ticks = 0;
  std::string got;
  while (!HasNotice(server, WS_OP_SEND, WS_OK) && ticks < 30) {
    got += PeerReceive(peer, got.size() + 1000);
    TickSecond();
    ++ticks;
  }
  EXPECT_GE(ticks, 9);
  EXPECT_LE(ticks, 11);
  EXPECT_EQ(10000, sent);
  ::close(peer);
}

TEST_F(SpeedLimits, LocalLimitCapsOneSocket) {
  int peer;
  RWinSocket& server = AcceptedServer(&peer);
  server.SetLocalSpeedLimit(2000);
  static char block[10000];
  ASSERT_EQ(WS_OK, server.SendBlock(block, sizeof block));
  EXPECT_EQ(2000u, PeerReceive(peer, 10000).size());
  int ticks = 0;
  while (!HasNotice(server, WS_OP_SEND, WS_OK) && ticks < 30) {
    TickSecond();
    PeerReceive(peer, 2000);
    ++ticks;
  }
  EXPECT_GE(ticks, 4);
  EXPECT_LE(ticks, 6);
  ::close(peer);
}

using Blocks = SocketTest;

TEST_F(Blocks, BlockRoundTripAndShortBlockEndsWithClose) {
  int peer;
  RWinSocket& server = AcceptedServer(&peer);
  std::string payload(100000, 'z');
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 31);
  ASSERT_EQ(WS_OK, server.SendBlock(payload.data(), static_cast<int64_t>(payload.size())));
  EXPECT_EQ(payload, PeerReceive(peer, payload.size()));
  std::vector<char> in(1000);
  int64_t received = 0;
  ASSERT_EQ(WS_OK, server.ReceiveBlock(in.data(), static_cast<int64_t>(in.size()), &received));
  PeerSend(peer, "short");
  ::shutdown(peer, SHUT_WR);
  ASSERT_TRUE(PumpUntil([&] { return HasNotice(server, WS_OP_CLOSE, WS_SoftClose); }));
  EXPECT_TRUE(HasNotice(server, WS_OP_RECEIVE, WS_SoftClose));
  EXPECT_EQ(5, received);
  EXPECT_EQ(0, std::memcmp(in.data(), "short", 5));
  ::close(peer);
}

TEST_F(Blocks, ArgumentErrors) {
  RWinSocket s(owner_window, kNotifyMsg);
  char buf[4];
  EXPECT_EQ(WS_NotCon, s.SendBlock(buf, 4));
  EXPECT_EQ(WS_NotCon, s.ReceiveBlock(buf, 4));
  EXPECT_EQ(WS_Error, s.SendLine("x"));
  EXPECT_EQ(WS_Error, s.ReceiveLine(buf, sizeof buf));
  RWinSocket udp(owner_window, kNotifyMsg, RWinSocket::kKindUdp);
  EXPECT_EQ(WS_WrongType, udp.InitSendLine(10));
  EXPECT_EQ(WS_WrongType, udp.InitRecLine(10, 0));
}

using BadInput = SocketTest;

TEST_F(BadInput, GarbageNulsLongLinesAndMidLineCloseAreSurvived) {
  int peer;
  RWinSocket& server = AcceptedServer(&peer);
  ASSERT_EQ(WS_OK, server.InitRecLine(512, 0));
  std::string junk;
  for (int i = 0; i < 5000; ++i) junk.push_back(static_cast<char>((i * 7919) & 0xff));
  junk += std::string(100000, 'A');
  junk += std::string(300, '\0');
  junk += "half a line";
  PeerSend(peer, junk);
  ::close(peer);
  size_t lines = 0;
  char line[512];
  ASSERT_TRUE(PumpUntil([&] {
    while (server.ReceiveLine(line, sizeof line) != WS_Nothing) {
      EXPECT_LT(std::strlen(line), sizeof line);
      ++lines;
    }
    return HasNotice(server, WS_OP_CLOSE, WS_SoftClose);
  }));
  EXPECT_GT(lines, 190u);  // 100 KB without CR arrives as 511-character pieces
}

}  // namespace
}  // namespace tovrik::testing
