#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/event_loop.h"

namespace tovrik::platform {
namespace {

class Echo final : public MessageHandler {
 public:
  LResult OnMessage(uint32_t, WParam wparam, LParam) override { return static_cast<LResult>(wparam); }
};

TEST(EventLoopSendTest, AnotherThreadGetsTheAnswerFromTheLoopThread) {
  EventLoop loop;
  Echo echo;
  WindowHandle window = loop.AddWindow(&echo);
  std::atomic<LResult> answer{0};
  std::thread sender([&] { answer = loop.SendMessage(window, kWmUser, 42, 0); });
  while (answer == 0) loop.RunOnce(10);
  sender.join();
  EXPECT_EQ(42, answer);
}

// A thread waiting for a window that goes away is answered 0 without the
// loop running again, and a later sender does not wait at all: a closing
// component never leaves another thread blocked on it.
TEST(EventLoopSendTest, RemovingAWindowReleasesItsWaitingSenders) {
  EventLoop loop;
  Echo echo;
  WindowHandle window = loop.AddWindow(&echo);
  std::atomic<bool> answered{false};
  std::atomic<LResult> answer{-1};
  std::thread sender([&] {
    answer = loop.SendMessage(window, kWmUser, 42, 0);
    answered = true;
  });
  while (loop.QueuedMessages() == 0) std::this_thread::yield();
  loop.RemoveWindow(window);
  sender.join();
  EXPECT_TRUE(answered);
  EXPECT_EQ(0, answer);
  EXPECT_EQ(0u, loop.QueuedMessages());

  std::thread late([&] { answer = loop.SendMessage(window, kWmUser, 7, 0); });
  late.join();
  EXPECT_EQ(0, answer);
}

}  // namespace
}  // namespace tovrik::platform
