// The main-thread event loop: windows as handler objects, a bounded queue of
// posted messages, sent messages, millisecond timers and file-descriptor
// readiness (epoll), woken from other threads through an eventfd.
//
// Thread rules: everything runs on the thread that calls Run()/RunOnce()
// (the main thread). PostMessage, PostTask and SendMessage may be called
// from any thread; every other member is main-thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <queue>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/clock.h"

namespace tovrik::platform {

using WindowHandle = uint32_t;  // 0 names no window
using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;
using TimerId = uint64_t;  // 0 names no timer

constexpr WindowHandle kNoWindow = 0;
constexpr uint32_t kWmUser = 1024;

// A "window": something that receives messages. The loop does not own it.
class MessageHandler {
 public:
  virtual ~MessageHandler() = default;
  virtual LResult OnMessage(uint32_t msg, WParam wparam, LParam lparam) = 0;
};

// Receives epoll readiness for one descriptor (edge-triggered).
class FdHandler {
 public:
  virtual ~FdHandler() = default;
  virtual void OnFdReady(uint32_t epoll_events) = 0;
};

class EventLoop {
 public:
  // The posted-message bound a fresh loop starts with.
  static constexpr size_t kDefaultPostLimit = 10000;

  explicit EventLoop(Clock& clock = ProcessClock());
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // The loop of the main thread: the most recently created live loop.
  static EventLoop* Main();

  Clock& clock() const { return clock_; }
  // Distinguishes loops over the process's life, even when a later loop
  // reuses an earlier one's address.
  uint64_t serial() const { return serial_; }

  // Windows.
  WindowHandle AddWindow(MessageHandler* handler);
  void RemoveWindow(WindowHandle window);
  // RemoveWindow for a window that other threads send to: every thread
  // waiting in SendMessage for it is answered 0 at once, and later senders
  // from other threads get 0 without waiting, so that its owner may join
  // those threads without running the loop again.
  void CloseWindow(WindowHandle window);
  bool IsWindow(WindowHandle window) const;

  // Appends a message to the queue; false when the queue holds the bound
  // already (the message is not queued). Any thread.
  bool PostMessage(WindowHandle window, uint32_t msg, WParam wparam, LParam lparam);
  // Like PostMessage but never refused: for events the platform itself must
  // not lose (readiness, lookup answers, the socket layer's own steps).
  void PostUnbounded(WindowHandle window, uint32_t msg, WParam wparam, LParam lparam);
  // Runs `task` on the main thread in a later turn. Any thread; never refused.
  void PostTask(std::function<void()> task);
  // On the main thread: calls the handler now. From another thread: queues
  // the message and waits for its result. A missing window answers 0 (a
  // closed one at once, see CloseWindow).
  LResult SendMessage(WindowHandle window, uint32_t msg, WParam wparam, LParam lparam);
  void SetPostLimit(size_t limit);
  size_t PostLimit() const;
  size_t QueuedMessages() const;

  // Periodic timers on the loop's clock; the callback runs on the main thread.
  TimerId SetTimer(int64_t period_ms, std::function<void()> callback);
  void KillTimer(TimerId id);

  // Descriptor readiness: registered edge-triggered for input, output,
  // peer hang-up and errors. REQUIRES: UnwatchFd before the fd is closed.
  bool WatchFd(int fd, FdHandler* handler);
  void UnwatchFd(int fd);

  // Runs until Quit(); returns the exit code given to Quit().
  int Run();
  void Quit(int exit_code);
  bool QuitRequested() const { return quit_; }
  // One turn: waits at most `max_wait_ms` for work (0 = poll), handles ready
  // descriptors, due timers and the messages queued at the start of the
  // dispatch. Returns the number of things handled.
  int RunOnce(int max_wait_ms);
  // Turns until nothing is queued, due or ready (bounded by `max_turns`).
  void RunUntilIdle(int max_turns = 100000);
  // Thread-safe: makes a blocked RunOnce return.
  void Wake();

 private:
  struct SyncCall;
  struct Message {
    WindowHandle window = 0;
    uint32_t msg = 0;
    WParam wparam = 0;
    LParam lparam = 0;
    std::function<void()> task;
    SyncCall* sync = nullptr;
    bool bounded = false;
  };
  struct TimerEntry {
    int64_t deadline;
    uint64_t seq;
    TimerId id;
    bool operator>(const TimerEntry& o) const {
      return deadline != o.deadline ? deadline > o.deadline : seq > o.seq;
    }
  };
  struct Timer {
    int64_t period_ms;
    std::function<void()> callback;
  };

  bool Enqueue(Message&& m);
  void Dispatch(Message& m);
  int RunDueTimers();
  int DispatchQueued();
  int PollFds(int wait_ms);
  int NextWaitMs(int max_wait_ms);

  Clock& clock_;
  uint64_t serial_;
  EventLoop* previous_main_;
  int epoll_fd_ = -1;
  int wake_fd_ = -1;

  mutable std::mutex queue_mutex_;
  std::deque<Message> queue_;
  size_t bounded_count_ = 0;  // queued messages that count against the bound
  size_t post_limit_ = kDefaultPostLimit;

  std::unordered_map<WindowHandle, MessageHandler*> windows_;
  // Windows closed with CloseWindow (guarded by queue_mutex_).
  std::unordered_set<WindowHandle> closed_windows_;
  WindowHandle next_window_ = 1;

  std::priority_queue<TimerEntry, std::vector<TimerEntry>, std::greater<>> timer_heap_;
  std::unordered_map<TimerId, Timer> timers_;
  TimerId next_timer_ = 1;
  uint64_t timer_seq_ = 0;

  std::unordered_map<int, FdHandler*> fds_;
  bool quit_ = false;
  int exit_code_ = 0;
  std::thread::id owner_thread_;
};

}  // namespace tovrik::platform
