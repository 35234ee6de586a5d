// The reply queue over a real control connection on 127.0.0.1: order, the
// one-line-at-a-time hand-over, the bound and the trim.
#include "session/reply_queue.h"

#include <string>

#include <gtest/gtest.h>

#include "session_socket_test.h"

namespace tovrik::testing {
namespace {

using ReplyQueueTest = SessionSocketTest;
using Result = ReplyQueue::SendResult;

TEST(ReplyQueueBound, PushRefusesLinesBeyondTheLimit) {
  ReplyQueue queue;
  for (size_t i = 0; i < ReplyQueue::kLimit; ++i) ASSERT_TRUE(queue.Push(std::to_string(i)));
  EXPECT_FALSE(queue.Push("one too many"));
  EXPECT_EQ(ReplyQueue::kLimit, queue.size());
  EXPECT_EQ("0", queue.front());
}

TEST(ReplyQueueBound, TrimKeepsTheNewestLinesInOrder) {
  ReplyQueue queue;
  for (size_t i = 0; i < ReplyQueue::kLimit; ++i) queue.Push(std::to_string(i));
  queue.TrimToNewest();
  ASSERT_EQ(ReplyQueue::kTrim, queue.size());
  EXPECT_EQ(std::to_string(ReplyQueue::kLimit - ReplyQueue::kTrim), queue.front());
  // After the trim the queue takes lines again.
  EXPECT_TRUE(queue.Push("again"));
}

TEST(ReplyQueueBound, TrimLeavesAShortQueueAlone) {
  const size_t kSizes[] = {0, 1, ReplyQueue::kTrim};
  for (size_t n : kSizes) {
    ReplyQueue queue;
    for (size_t i = 0; i < n; ++i) queue.Push(std::to_string(i));
    queue.TrimToNewest();
    EXPECT_EQ(n, queue.size());
    if (n > 0) {
      EXPECT_EQ("0", queue.front());
    }
  }
}

TEST_F(ReplyQueueTest, LinesLeaveOneAtATimeInOrder) {
  int peer;
  RWinSocket& control = AcceptedServer(&peer);
  ASSERT_EQ(WS_OK, control.InitSendLine(512));
  ReplyQueue queue;
  EXPECT_EQ(Result::kEmpty, queue.SendNext(control));
  for (const char* line : {"150 first", "200 second", "226 third"}) queue.Push(line);

  EXPECT_EQ(Result::kSent, queue.SendNext(control));
  // The socket is still sending the first line: the second waits.
  EXPECT_EQ(Result::kBusy, queue.SendNext(control));
  EXPECT_EQ(2u, queue.size());
  EXPECT_EQ("200 second", queue.front());

  // Every send notification of the socket hands over the next line, the way
  // the session flushes its replies.
  std::string expected = "150 first\r\n200 second\r\n226 third\r\n";
  owner.on_notice = [&](const Notice& n) {
    if (n.id == control.id() && n.operation == WS_OP_SEND && n.status == WS_OK)
      queue.SendNext(control);
  };
  EXPECT_EQ(expected, PeerReceive(peer, expected.size()));
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(Result::kEmpty, queue.SendNext(control));
  ::close(peer);
}

TEST_F(ReplyQueueTest, LongLineIsCutByTheSocketAndStillLeaves) {
  int peer;
  RWinSocket& control = AcceptedServer(&peer);
  ASSERT_EQ(WS_OK, control.InitSendLine(10));
  ReplyQueue queue;
  queue.Push("200 a line longer than ten");
  EXPECT_EQ(Result::kSent, queue.SendNext(control));
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ("200 a line\r\n", PeerReceive(peer, 12));
  ::close(peer);
}

TEST_F(ReplyQueueTest, FailedSocketKeepsTheLine) {
  int peer;
  RWinSocket& control = AcceptedServer(&peer);
  ReplyQueue queue;
  queue.Push("220 ready");
  // Without line sending set up the socket refuses the line.
  EXPECT_EQ(Result::kFailed, queue.SendNext(control));
  ASSERT_EQ(1u, queue.size());
  EXPECT_EQ("220 ready", queue.front());

  RWinSocket never_connected(owner_window, kNotifyMsg);
  EXPECT_EQ(Result::kFailed, queue.SendNext(never_connected));
  EXPECT_EQ(1u, queue.size());
  ::close(peer);
}

}  // namespace
}  // namespace tovrik::testing
