#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/event_loop.h"

namespace tovrik::platform {
namespace {

class Echo final : public MessageHandler {
 public:
  LResult OnMessage(uint32_t, WParam wparam, LParam) override {
    return static_cast<LResult>(wparam);
  }
};

// A thread waiting for a window that is closed is answered 0 without the
// loop running again, and a later sender does not wait at all: the owner of
// a window other threads send to can close it and join those threads.
TEST(EventLoopCloseWindowTest, ClosingAWindowReleasesItsSendersAtOnce) {
  EventLoop loop;
  Echo echo;
  Echo other;
  WindowHandle window = loop.AddWindow(&echo);
  WindowHandle kept = loop.AddWindow(&other);
  std::atomic<LResult> answer{-1};
  std::atomic<LResult> kept_answer{-1};
  std::thread sender([&] { answer = loop.SendMessage(window, kWmUser, 42, 0); });
  std::thread kept_sender([&] { kept_answer = loop.SendMessage(kept, kWmUser, 9, 0); });
  while (loop.QueuedMessages() < 2) std::this_thread::yield();
  loop.CloseWindow(window);
  sender.join();
  EXPECT_EQ(0, answer);
  EXPECT_FALSE(loop.IsWindow(window));
  EXPECT_EQ(1u, loop.QueuedMessages());  // the other window's message stays

  std::thread late([&] { answer = loop.SendMessage(window, kWmUser, 7, 0); });
  late.join();
  EXPECT_EQ(0, answer);
  EXPECT_EQ(1u, loop.QueuedMessages());

  while (kept_answer == -1) loop.RunOnce(10);
  kept_sender.join();
  EXPECT_EQ(9, kept_answer);
}

}  // namespace
}  // namespace tovrik::platform
