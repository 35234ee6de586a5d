// Posted and sent messages of the event loop: the bound of the posted queue,
// sends from the main thread and from other threads, and messages whose
// window is gone by the time they are dispatched.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/event_loop.h"

namespace tovrik::platform {
namespace {

constexpr uint32_t kPing = kWmUser + 1;

// A window that records what reached it and answers wparam + lparam.
class Recorder : public MessageHandler {
 public:
  LResult OnMessage(uint32_t msg, WParam wparam, LParam lparam) override {
    wparams.push_back(wparam);
    thread = std::this_thread::get_id();
    ++calls;
    if (on_message) on_message(msg, wparam);
    return static_cast<LResult>(wparam) + lparam;
  }

  std::vector<WParam> wparams;  // main thread only
  std::atomic<int> calls{0};    // read by sending threads
  std::thread::id thread;
  std::function<void(uint32_t, WParam)> on_message;
};

class EventLoopMessagesTest : public ::testing::Test {
 protected:
  EventLoopMessagesTest() : loop(clock) { window = loop.AddWindow(&recorder); }

  // Posts wparam 1..n; returns how many posts were accepted.
  int PostNumbered(int n) {
    int accepted = 0;
    for (int i = 1; i <= n; ++i) accepted += loop.PostMessage(window, kPing, i, 0);
    return accepted;
  }

  ManualClock clock;
  EventLoop loop;
  Recorder recorder;
  WindowHandle window;
};

TEST_F(EventLoopMessagesTest, PostsBeyondTheBoundAreRefusedUntilTheQueueDrains) {
  for (size_t limit : {size_t{0}, size_t{1}, size_t{3}}) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    recorder.wparams.clear();
    loop.SetPostLimit(limit);
    EXPECT_EQ(limit, loop.PostLimit());

    EXPECT_EQ(static_cast<int>(limit), PostNumbered(static_cast<int>(limit) + 2));
    EXPECT_EQ(limit, loop.QueuedMessages());
    // The platform's own events still get through a full queue, in order.
    loop.PostUnbounded(window, kPing, 100, 0);
    EXPECT_EQ(limit + 1, loop.QueuedMessages());

    loop.RunUntilIdle();
    std::vector<WParam> expected;
    for (size_t i = 1; i <= limit; ++i) expected.push_back(i);
    expected.push_back(100);
    EXPECT_EQ(expected, recorder.wparams);
    // Dispatching gave the room back.
    EXPECT_EQ(static_cast<int>(limit), PostNumbered(static_cast<int>(limit)));
    loop.RunUntilIdle();
  }
}

TEST_F(EventLoopMessagesTest, AFreshLoopHoldsTheDefaultBound) {
  EXPECT_EQ(EventLoop::kDefaultPostLimit, loop.PostLimit());
  const int limit = static_cast<int>(EventLoop::kDefaultPostLimit);
  EXPECT_EQ(limit, PostNumbered(limit + 1));
}

TEST_F(EventLoopMessagesTest, LoweringTheBoundBelowTheQueueRefusesUntilBelowIt) {
  ASSERT_EQ(5, PostNumbered(5));
  loop.SetPostLimit(3);
  EXPECT_FALSE(loop.PostMessage(window, kPing, 6, 0));
  loop.SetPostLimit(6);
  EXPECT_TRUE(loop.PostMessage(window, kPing, 6, 0));
  EXPECT_FALSE(loop.PostMessage(window, kPing, 7, 0));
  loop.RunUntilIdle();
  EXPECT_EQ((std::vector<WParam>{1, 2, 3, 4, 5, 6}), recorder.wparams);
}

TEST_F(EventLoopMessagesTest, UnboundedPostsAndTasksDoNotUseUpTheBound) {
  loop.SetPostLimit(2);
  int tasks_run = 0;
  for (int i = 0; i < 3; ++i) loop.PostUnbounded(window, kPing, 50 + i, 0);
  loop.PostTask([&] { ++tasks_run; });
  EXPECT_EQ(2, PostNumbered(3));
  loop.RunUntilIdle();
  EXPECT_EQ((std::vector<WParam>{50, 51, 52, 1, 2}), recorder.wparams);
  EXPECT_EQ(1, tasks_run);
}

TEST_F(EventLoopMessagesTest, MessagesPostedWhileDispatchingWaitForTheNextTurn) {
  // A handler that always posts again must not keep one turn going forever.
  recorder.on_message = [&](uint32_t, WParam w) { loop.PostMessage(window, kPing, w + 1, 0); };
  loop.PostMessage(window, kPing, 1, 0);
  EXPECT_EQ(1, loop.RunOnce(0));
  EXPECT_EQ(1, loop.RunOnce(0));
  EXPECT_EQ((std::vector<WParam>{1, 2}), recorder.wparams);
  EXPECT_EQ(1u, loop.QueuedMessages());
}

TEST_F(EventLoopMessagesTest, SendOnTheMainThreadCallsTheHandlerAtOnce) {
  loop.SetPostLimit(0);  // a direct call does not go through the queue
  EXPECT_EQ(7, loop.SendMessage(window, kPing, 3, 4));
  EXPECT_EQ((std::vector<WParam>{3}), recorder.wparams);
  EXPECT_EQ(0u, loop.QueuedMessages());

  // A handler may send while it handles a message.
  Recorder inner;
  WindowHandle inner_window = loop.AddWindow(&inner);
  LResult inner_answer = 0;
  recorder.on_message = [&](uint32_t, WParam) {
    inner_answer = loop.SendMessage(inner_window, kPing, 10, 1);
  };
  loop.SendMessage(window, kPing, 0, 0);
  EXPECT_EQ(11, inner_answer);

  loop.RemoveWindow(window);
  EXPECT_EQ(0, loop.SendMessage(window, kPing, 3, 4));
  EXPECT_EQ(2u, recorder.wparams.size());
}

TEST_F(EventLoopMessagesTest, SendFromAnotherThreadWaitsForTheMainThreadsAnswer) {
  struct Case {
    const char* name;
    bool window_removed;
    size_t post_limit;
    LResult answer;
  };
  const Case cases[] = {
      {"window present", false, EventLoop::kDefaultPostLimit, 7},
      {"sends are not refused by a full queue", false, 0, 7},
      {"window removed", true, EventLoop::kDefaultPostLimit, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder target;
    WindowHandle handle = loop.AddWindow(&target);
    if (c.window_removed) loop.RemoveWindow(handle);
    loop.SetPostLimit(c.post_limit);

    std::atomic<bool> returned{false};
    LResult answer = -1;
    int calls_seen_by_sender = -1;
    std::thread sender([&] {
      answer = loop.SendMessage(handle, kPing, 3, 4);
      calls_seen_by_sender = target.calls;
      returned = true;
    });
    while (loop.QueuedMessages() == 0) std::this_thread::yield();
    EXPECT_FALSE(returned);  // queued, and waiting for the main thread
    loop.RunOnce(0);
    sender.join();

    EXPECT_EQ(c.answer, answer);
    const int expected_calls = c.window_removed ? 0 : 1;
    EXPECT_EQ(expected_calls, target.calls);
    EXPECT_EQ(expected_calls, calls_seen_by_sender);  // the handler ran before the answer
    if (!c.window_removed) {
      EXPECT_EQ(std::this_thread::get_id(), target.thread);
    }
    loop.RemoveWindow(handle);
  }
}

TEST_F(EventLoopMessagesTest, PostsFromAnotherThreadKeepTheBoundAndWakeABlockedLoop) {
  loop.SetPostLimit(3);
  int accepted = 0;
  std::thread([&] { accepted = PostNumbered(5); }).join();
  EXPECT_EQ(3, accepted);
  loop.RunUntilIdle();
  EXPECT_EQ((std::vector<WParam>{1, 2, 3}), recorder.wparams);

  std::thread poster([&] { loop.PostMessage(window, kPing, 9, 0); });
  while (recorder.wparams.size() < 4) loop.RunOnce(-1);  // hangs if the post never wakes it
  poster.join();
  EXPECT_EQ(9u, recorder.wparams.back());
}

TEST(EventLoopLifetimeTest, DestroyingTheLoopReleasesAWaitingSender) {
  ManualClock clock;
  auto loop = std::make_unique<EventLoop>(clock);
  EventLoop* target = loop.get();
  Recorder recorder;
  WindowHandle window = loop->AddWindow(&recorder);
  LResult answer = -1;
  std::thread sender([&] { answer = target->SendMessage(window, kPing, 3, 4); });
  while (loop->QueuedMessages() == 0) std::this_thread::yield();
  loop.reset();
  sender.join();
  EXPECT_EQ(0, answer);
  EXPECT_EQ(0, recorder.calls);
}

TEST_F(EventLoopMessagesTest, MessagesForARemovedWindowAreDropped) {
  struct Case {
    const char* name;
    bool removed_by_an_earlier_message;  // else removed before the turn starts
    bool unbounded;
  };
  const Case cases[] = {
      {"removed before the turn", false, false},
      {"removed before the turn, unbounded post", false, true},
      {"removed by an earlier message of the same turn", true, false},
      {"removed by an earlier message, unbounded post", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder doomed, successor;
    WindowHandle doomed_window = loop.AddWindow(&doomed);
    WindowHandle successor_window = kNoWindow;
    // The removed window's handle must not lead to a window added after it.
    auto replace = [&] {
      loop.RemoveWindow(doomed_window);
      if (successor_window == kNoWindow) successor_window = loop.AddWindow(&successor);
    };
    recorder.wparams.clear();
    recorder.on_message = [&](uint32_t, WParam w) {
      if (w == 1) replace();
    };

    if (c.removed_by_an_earlier_message) loop.PostMessage(window, kPing, 1, 0);
    if (c.unbounded)
      loop.PostUnbounded(doomed_window, kPing, 2, 0);
    else
      loop.PostMessage(doomed_window, kPing, 2, 0);
    loop.PostMessage(window, kPing, 3, 0);  // the queue goes on after the dropped one
    if (!c.removed_by_an_earlier_message) replace();

    loop.RunUntilIdle();
    EXPECT_EQ(0, doomed.calls);
    EXPECT_EQ(0, successor.calls);
    EXPECT_EQ(3u, recorder.wparams.back());
    EXPECT_EQ(0u, loop.QueuedMessages());
    loop.RemoveWindow(successor_window);
  }
}

TEST_F(EventLoopMessagesTest, MessagesToAHandleThatNeverExistedAreDropped) {
  const WindowHandle never = window + 1000;
  EXPECT_FALSE(loop.IsWindow(never));
  loop.PostMessage(never, kPing, 1, 0);
  loop.PostUnbounded(never, kPing, 2, 0);
  loop.PostMessage(kNoWindow, kPing, 3, 0);
  EXPECT_EQ(3, loop.RunOnce(0));
  EXPECT_EQ(0, recorder.calls);
  EXPECT_EQ(0u, loop.QueuedMessages());
}

}  // namespace
}  // namespace tovrik::platform
