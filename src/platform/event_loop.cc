/*
 * Runs one thread's messages, timers and epoll readiness in turns: each RunOnce derives a wait
 * from the queue and the earliest timer, polls descriptors, runs due timers, then dispatches the
 * messages queued when dispatch began. Other threads reach the loop only through the mutex-guarded
 * queue and wake it with the eventfd. Senders block on a SyncCall until the owner dispatches their
 * message, or until CloseWindow or the destructor answers 0. The window, timer and descriptor
 * tables are used without a lock.
 */
#include "platform/event_loop.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>

namespace tovrik::platform {

// Lives on the sending thread's stack; whichever of Dispatch, CloseWindow or the destructor
// removes its message from the queue calls Finish.
struct EventLoop::SyncCall {
  std::mutex mutex;
  std::condition_variable done_cv;
  bool done = false;
  LResult result = 0;

  void Finish(LResult r) {
    std::lock_guard<std::mutex> lock(mutex);
    result = r;
    done = true;
    done_cv.notify_all();
  }
};

namespace {
EventLoop* g_main_loop = nullptr;
uint64_t g_next_loop_serial = 1;
// All ones never equals a descriptor number, since descriptors are non-negative ints.
constexpr uint64_t kWakeTag = ~uint64_t{0};
constexpr int kMaxEpollEvents = 256;
}  // namespace

EventLoop::EventLoop(Clock& clock)
    : clock_(clock),
      serial_(g_next_loop_serial++),
      previous_main_(g_main_loop),
      owner_thread_(std::this_thread::get_id()) {
  epoll_fd_ = ::epoll_create1(EPOLL_CLOEXEC);
  wake_fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.u64 = kWakeTag;
  ::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, wake_fd_, &ev);
  g_main_loop = this;
}

// Only restores the previous main loop if this loop is still the main one.
EventLoop::~EventLoop() {
  {
    // Callers blocked in SendMessage must not wait forever.
    std::lock_guard<std::mutex> lock(queue_mutex_);
    for (Message& m : queue_)
      if (m.sync) m.sync->Finish(0);
    queue_.clear();
  }
  if (wake_fd_ >= 0) ::close(wake_fd_);
  if (epoll_fd_ >= 0) ::close(epoll_fd_);
  if (g_main_loop == this) g_main_loop = previous_main_;
}

EventLoop* EventLoop::Main() {
  return g_main_loop;
}

WindowHandle EventLoop::AddWindow(MessageHandler* handler) {
  WindowHandle h = next_window_++;
  // Skips 0 on wraparound: after handle 4294967295, next_window_ becomes 0 and is reset to 1.
  if (next_window_ == kNoWindow) next_window_ = 1;
  windows_[h] = handler;
  std::lock_guard<std::mutex> lock(queue_mutex_);
  closed_windows_.erase(h);  // a handle counted round to again
  return h;
}

// Queued messages for the window stay queued; when dispatched they find no handler, and any
// waiting sender gets 0.
void EventLoop::RemoveWindow(WindowHandle window) {
  windows_.erase(window);
}

void EventLoop::CloseWindow(WindowHandle window) {
  windows_.erase(window);
  std::lock_guard<std::mutex> lock(queue_mutex_);
  closed_windows_.insert(window);
  // Senders on other threads waiting for this window get their answer now;
  // their messages leave the queue.
  for (auto it = queue_.begin(); it != queue_.end();) {
    if (it->sync != nullptr && it->window == window) {
      it->sync->Finish(0);
      it = queue_.erase(it);
    } else {
      ++it;
    }
  }
}

bool EventLoop::IsWindow(WindowHandle window) const {
  return windows_.count(window) != 0;
}

bool EventLoop::Enqueue(Message&& m) {
  // The wake happens under the lock: once a sender's message is queued, the
  // destructor (which takes the lock) may release it and free the loop, so
  // nothing of the loop may be touched after the lock is let go.
  std::lock_guard<std::mutex> lock(queue_mutex_);
  if (m.bounded) {
    // Only bounded messages count, so with the default limit the 10001st PostMessage is refused
    // however many unbounded messages are also queued.
    if (bounded_count_ >= post_limit_) return false;
    ++bounded_count_;
  }
  const bool was_empty = queue_.empty();
  queue_.push_back(std::move(m));
  // A non-empty queue needs no wake: either an earlier sender already wrote the eventfd, or the
  // owner queued the message itself and NextWaitMs will poll with 0. The owner thread is never
  // blocked in epoll_wait while it enqueues.
  if (was_empty && std::this_thread::get_id() != owner_thread_) Wake();
  return true;
}

bool EventLoop::PostMessage(WindowHandle window, uint32_t msg, WParam wparam, LParam lparam) {
  Message m{window, msg, wparam, lparam, {}, nullptr, true};
  return Enqueue(std::move(m));
}

void EventLoop::PostUnbounded(WindowHandle window, uint32_t msg, WParam wparam, LParam lparam) {
  Message m{window, msg, wparam, lparam, {}, nullptr, false};
  Enqueue(std::move(m));
}

void EventLoop::PostTask(std::function<void()> task) {
  Message m;
  m.task = std::move(task);
  Enqueue(std::move(m));
}

LResult EventLoop::SendMessage(WindowHandle window, uint32_t msg, WParam wparam, LParam lparam) {
  // On the owner thread the handler runs at once, ahead of messages posted earlier.
  if (std::this_thread::get_id() == owner_thread_) {
    auto it = windows_.find(window);
    return it == windows_.end() ? 0 : it->second->OnMessage(msg, wparam, lparam);
  }
  SyncCall call;
  {
    // Checked under the queue's lock, so that CloseWindow either finds this
    // message in the queue or this sender finds the window closed. The wake
    // happens under the lock too (see Enqueue).
    std::lock_guard<std::mutex> lock(queue_mutex_);
    if (closed_windows_.count(window) != 0) return 0;
    // Pushed directly rather than through Enqueue, so a sent message never counts against the
    // bound and always wakes the loop.
    queue_.push_back(Message{window, msg, wparam, lparam, {}, &call, false});
    Wake();
  }
  std::unique_lock<std::mutex> lock(call.mutex);
  call.done_cv.wait(lock, [&] { return call.done; });
  return call.result;
}

void EventLoop::SetPostLimit(size_t limit) {
  std::lock_guard<std::mutex> lock(queue_mutex_);
  post_limit_ = limit;
}

size_t EventLoop::PostLimit() const {
  std::lock_guard<std::mutex> lock(queue_mutex_);
  return post_limit_;
}

size_t EventLoop::QueuedMessages() const {
  std::lock_guard<std::mutex> lock(queue_mutex_);
  return queue_.size();
}

TimerId EventLoop::SetTimer(int64_t period_ms, std::function<void()> callback) {
  // Clamping to 1 ms keeps each re-armed deadline past the current pass's time, so RunDueTimers
  // ends.
  if (period_ms < 1) period_ms = 1;
  TimerId id = next_timer_++;
  timers_[id] = Timer{period_ms, std::move(callback)};
  // seq breaks ties, so timers with equal deadlines fire in the order they were armed.
  timer_heap_.push(TimerEntry{clock_.MonotonicMs() + period_ms, timer_seq_++, id});
  return id;
}

void EventLoop::KillTimer(TimerId id) {
  // The heap entry stays and is dropped lazily by NextWaitMs and RunDueTimers.
  timers_.erase(id);
}

bool EventLoop::WatchFd(int fd, FdHandler* handler) {
  epoll_event ev{};
  // Edge-triggered: readiness is reported once per change, not while the condition lasts.
  ev.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
  ev.data.u64 = static_cast<uint64_t>(fd);
  if (::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &ev) != 0) return false;
  fds_[fd] = handler;
  return true;
}

void EventLoop::UnwatchFd(int fd) {
  if (fds_.erase(fd)) ::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, fd, nullptr);
}

void EventLoop::Wake() {
  uint64_t one = 1;
  ssize_t n = ::write(wake_fd_, &one, sizeof one);
  (void)n;
}

void EventLoop::Quit(int exit_code) {
  // Takes effect once the current RunOnce turn returns to Run.
  quit_ = true;
  exit_code_ = exit_code;
}

int EventLoop::Run() {
  // Reset so the loop can be run again after an earlier Quit.
  quit_ = false;
  while (!quit_) RunOnce(-1);
  return exit_code_;
}

// Example: next deadline 1050, now 1000 gives 50; with max_wait_ms 20 it gives 20; a passed
// deadline gives 0; no timers and -1 means wait without limit.
int EventLoop::NextWaitMs(int max_wait_ms) {
  if (QueuedMessages() != 0) return 0;
  // Drop killed timers from the top so they do not shorten the wait.
  while (!timer_heap_.empty() && !timers_.count(timer_heap_.top().id)) timer_heap_.pop();
  if (timer_heap_.empty()) return max_wait_ms;
  int64_t until = timer_heap_.top().deadline - clock_.MonotonicMs();
  if (until < 0) until = 0;
  if (max_wait_ms >= 0 && until > max_wait_ms) return max_wait_ms;
  return static_cast<int>(until);
}

int EventLoop::RunOnce(int max_wait_ms) {
  int handled = PollFds(NextWaitMs(max_wait_ms));
  handled += RunDueTimers();
  handled += DispatchQueued();
  return handled;
}

void EventLoop::RunUntilIdle(int max_turns) {
  for (int i = 0; i < max_turns && !quit_; ++i)
    if (RunOnce(0) == 0) return;
}

int EventLoop::PollFds(int wait_ms) {
  epoll_event events[kMaxEpollEvents];
  int n = ::epoll_wait(epoll_fd_, events, kMaxEpollEvents, wait_ms);
  // A timeout or an interrupted wait counts as nothing handled.
  if (n <= 0) return 0;
  int handled = 0;
  for (int i = 0; i < n; ++i) {
    if (events[i].data.u64 == kWakeTag) {
      uint64_t count;
      // Drains the eventfd until the non-blocking read fails; wake-ups are not counted as handled.
      while (::read(wake_fd_, &count, sizeof count) > 0) {
      }
      continue;
    }
    // A handler may unwatch other descriptors; look each one up afresh.
    auto it = fds_.find(static_cast<int>(events[i].data.u64));
    if (it == fds_.end()) continue;
    it->second->OnFdReady(events[i].events);
    ++handled;
  }
  return handled;
}

int EventLoop::RunDueTimers() {
  int handled = 0;
  const int64_t now = clock_.MonotonicMs();
  // Timers re-armed during this pass become due at now + period, so a pass
  // always ends.
  while (!timer_heap_.empty() && timer_heap_.top().deadline <= now) {
    TimerEntry entry = timer_heap_.top();
    timer_heap_.pop();
    auto it = timers_.find(entry.id);
    if (it == timers_.end()) continue;
    int64_t next = entry.deadline + it->second.period_ms;
    // Example: deadline 1000, period 100, now 1350: 1100 is already past, so the next deadline is
    // 1450. The timer is re-armed before its callback runs, so a KillTimer inside the callback
    // leaves only a stale heap entry.
    if (next <= now) next = now + it->second.period_ms;  // skip missed periods
    timer_heap_.push(TimerEntry{next, timer_seq_++, entry.id});
    std::function<void()> callback = it->second.callback;  // the timer may kill itself
    callback();
    ++handled;
  }
  return handled;
}

int EventLoop::DispatchQueued() {
  // Messages queued during this dispatch, including ones handlers post, wait for the next turn, so
  // descriptors and timers still get their turns.
  size_t count = QueuedMessages();
  int handled = 0;
  for (size_t i = 0; i < count; ++i) {
    Message m;
    {
      std::lock_guard<std::mutex> lock(queue_mutex_);
      // CloseWindow on another thread may have removed sync messages since the count was taken.
      if (queue_.empty()) break;
      m = std::move(queue_.front());
      queue_.pop_front();
      if (m.bounded) --bounded_count_;
    }
    // Dispatched outside the lock so handlers may post, send or close windows.
    Dispatch(m);
    ++handled;
  }
  return handled;
}

void EventLoop::Dispatch(Message& m) {
  if (m.task) {
    m.task();
    return;
  }
  auto it = windows_.find(m.window);
  // A missing window answers 0, and that 0 is what a waiting sender receives.
  LResult result = it == windows_.end() ? 0 : it->second->OnMessage(m.msg, m.wparam, m.lparam);
  if (m.sync) m.sync->Finish(result);
}

}  // namespace tovrik::platform
