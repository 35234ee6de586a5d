// The per-event budget of the read and write steps (what keeps one fast
// connection from starving the others) and the zero-copy file send, over
// real sockets on 127.0.0.1 and a real file in a temporary directory.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "socket_fixture.h"

namespace tovrik::testing {
namespace {

using EventBudget = SocketTest;

// A peer that can take a whole large block without reading, so that only
// the budget limits one step.
void WidenReceiveBuffer(int peer) {
  int size = 8 * 1024 * 1024;
  ::setsockopt(peer, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

TEST_F(EventBudget, OneTurnMovesAtMostTwoBudgetsPerSocketEachWay) {
  // A socket may get two steps in one turn of the loop (its own posted step
  // and the readiness the system reported), each one budget at most; two
  // sockets sending at once both move in the same turn.
  const struct {
    const char* name;
    int64_t local_limit;
    int64_t global_limit;
    int64_t step;
  } kCases[] = {
      {"no limit", 0, 0, RWinSocket::kEventBudget},
      {"session limit: small steps", 50'000'000, 0, RWinSocket::kChunkSize},
      {"global limit: small steps", 0, 50'000'000, RWinSocket::kChunkSize},
  };
  for (const auto& c : kCases) {
    int peer;
    RWinSocket& first = AcceptedServer(&peer);
    RWinSocket second(owner_window, kNotifyMsg);
    int second_peer = ConnectPeer(*listener_, second);
    RWinSocket::SetSpeedLimit(c.global_limit);
    std::string block(8 * RWinSocket::kEventBudget, 'b');
    int64_t sent[2] = {0, 0};
    RWinSocket* sockets[2] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
      WidenReceiveBuffer(i == 0 ? peer : second_peer);
      sockets[i]->SetLocalSpeedLimit(c.local_limit);
      ASSERT_EQ(WS_OK,
                sockets[i]->SendBlock(block.data(), static_cast<int64_t>(block.size()), &sent[i]));
    }
    loop.RunOnce(0);
    for (int i = 0; i < 2; ++i) {
      EXPECT_GT(sent[i], 0) << c.name << " socket " << i;
      EXPECT_LE(sent[i], 2 * c.step) << c.name << " socket " << i;
    }

    std::string in(8 * RWinSocket::kEventBudget, '\0');
    int64_t received = 0;
    // As much as the connection holds without the server reading.
    ASSERT_GT(::send(peer, in.data(), in.size(), MSG_DONTWAIT), 0) << c.name;
    ASSERT_EQ(WS_OK, first.ReceiveBlock(in.data(), static_cast<int64_t>(in.size()), &received));
    loop.RunOnce(0);
    EXPECT_GT(received, 0) << c.name;
    EXPECT_LE(received, 2 * c.step) << c.name;
    RWinSocket::SetSpeedLimit(0);
    ::close(peer);
    ::close(second_peer);
  }
}

TEST_F(EventBudget, StepsShrinkToTheTurnBudgetSharedByTheBusySockets) {
  // Every socket that moved a block in this second or the last shares
  // kTurnBudget per turn; the step grows back once the others have been
  // quiet for two ticks of the driven clock.
  auto share = [](int64_t movers) {
    return std::clamp(RWinSocket::kTurnBudget / movers, RWinSocket::kMinBlockStep,
                      RWinSocket::kEventBudget);
  };
  for (int movers : {1, 2, 8, 40}) {
    listener_ = std::make_unique<RWinSocket>(owner_window, kNotifyMsg);
    StartListener(*listener_);
    std::vector<std::unique_ptr<RWinSocket>> servers;
    std::vector<int> peers;
    std::vector<int64_t> sent(static_cast<size_t>(movers), 0);
    std::string block(4 * RWinSocket::kEventBudget, 'm');
    for (int i = 0; i < movers; ++i) {
      servers.push_back(std::make_unique<RWinSocket>(owner_window, kNotifyMsg));
      peers.push_back(ConnectPeer(*listener_, *servers.back()));
      WidenReceiveBuffer(peers.back());
    }
    for (int i = 0; i < movers; ++i)
      ASSERT_EQ(WS_OK, servers[static_cast<size_t>(i)]->SendBlock(
                           block.data(), static_cast<int64_t>(block.size()), &sent[i]));
    loop.RunOnce(0);  // every socket steps once and is counted
    std::vector<int64_t> before = sent;
    loop.RunOnce(0);
    for (int i = 0; i < movers; ++i) {
      const int64_t moved = sent[static_cast<size_t>(i)] - before[static_cast<size_t>(i)];
      EXPECT_LE(moved, 2 * share(movers)) << movers << " movers, socket " << i;
    }

    // All quiet for two seconds: a lone block moves a whole budget again.
    for (int i = 0; i < movers; ++i) servers[static_cast<size_t>(i)]->Abort(WS_TYPE_SEND);
    TickSecond();
    TickSecond();
    RWinSocket lone(owner_window, kNotifyMsg);
    int lone_peer = ConnectPeer(*listener_, lone);
    WidenReceiveBuffer(lone_peer);
    int64_t lone_sent = 0;
    ASSERT_EQ(WS_OK, lone.SendBlock(block.data(), static_cast<int64_t>(block.size()), &lone_sent));
    loop.RunOnce(0);
    EXPECT_GE(lone_sent, RWinSocket::kEventBudget) << "after " << movers << " movers";
    for (int fd : peers) ::close(fd);
    ::close(lone_peer);
  }
}

class SendFile : public SocketTest {
 protected:
  SendFile() {
    char name[] = "/tmp/tovrik-sendfile-XXXXXX";
    fd_ = ::mkstemp(name);
    path_ = name;
  }
  ~SendFile() override {
    ::close(fd_);
    std::remove(path_.c_str());
  }
  void Fill(const std::string& content) {
    ASSERT_EQ(static_cast<ssize_t>(content.size()),
              ::pwrite(fd_, content.data(), content.size(), 0));
  }
  int fd_;
  std::string path_;
};

TEST_F(SendFile, SendsTheRangeAndEndsEarlyWhereTheFileEnds) {
  std::string content(3 * RWinSocket::kEventBudget + 17, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 11);
  Fill(content);
  const int64_t size = static_cast<int64_t>(content.size());
  const struct {
    const char* name;
    int64_t offset;
    int64_t length;
    int64_t expected;  // bytes the block moves
  } kCases[] = {
      {"whole file", 0, size, size},
      {"from an offset", 1000, 5000, 5000},
      {"block past the end ends with the file", size - 10, 1000, 10},
      {"offset at the end", size, 1000, 0},
      {"offset past the end", size + 5, 1000, 0},
      {"empty block", 0, 0, 0},
  };
  for (const auto& c : kCases) {
    int peer;
    RWinSocket& server = AcceptedServer(&peer);
    int64_t sent = -1;
    ASSERT_EQ(WS_OK, server.SendFileBlock(fd_, c.offset, c.length, &sent)) << c.name;
    const std::string got = PeerReceive(peer, static_cast<size_t>(c.expected));
    ASSERT_TRUE(PumpUntil([&] { return HasNotice(server, WS_OP_SEND, WS_OK); })) << c.name;
    EXPECT_EQ(c.expected, sent) << c.name;
    EXPECT_TRUE(got == content.substr(static_cast<size_t>(std::min(c.offset, size)),
                                      static_cast<size_t>(c.expected)))
        << c.name;
    EXPECT_FALSE(server.IsSending()) << c.name;
    ::close(peer);
  }
}

TEST_F(SendFile, ArgumentErrorsAndBusySocket) {
  RWinSocket unconnected(owner_window, kNotifyMsg);
  EXPECT_EQ(WS_NotCon, unconnected.SendFileBlock(fd_, 0, 10));
  RWinSocket udp(owner_window, kNotifyMsg, RWinSocket::kKindUdp);
  EXPECT_EQ(WS_WrongType, udp.SendFileBlock(fd_, 0, 10));
  int peer;
  RWinSocket& server = AcceptedServer(&peer);
  EXPECT_EQ(WS_Error, server.SendFileBlock(-1, 0, 10));
  EXPECT_EQ(WS_Error, server.SendFileBlock(fd_, -1, 10));
  Fill("0123456789");
  ASSERT_EQ(WS_OK, server.SendFileBlock(fd_, 0, 10));
  EXPECT_EQ(WS_Busy, server.SendBlock("x", 1));
  EXPECT_EQ("0123456789", PeerReceive(peer, 10));
  ::close(peer);
}

TEST_F(SendFile, AFileBlockAfterAMemoryBlockSendsFromTheFile) {
  // The send state of one kind must not leak into the next block.
  Fill("file-bytes");
  int peer;
  RWinSocket& server = AcceptedServer(&peer);
  ASSERT_EQ(WS_OK, server.SendFileBlock(fd_, 5, 5));
  EXPECT_EQ("bytes", PeerReceive(peer, 5));
  ASSERT_TRUE(PumpUntil([&] { return HasNotice(server, WS_OP_SEND, WS_OK); }));
  ASSERT_EQ(WS_OK, server.SendBlock("memory", 6));
  EXPECT_EQ("memory", PeerReceive(peer, 6));
  ::close(peer);
}

}  // namespace
}  // namespace tovrik::testing
