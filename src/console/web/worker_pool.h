// A fixed set of worker threads with a bounded queue of waiting tasks, for
// the console's HTTP connections (each task serves one connection). When
// kMaxPending tasks already wait, Enqueue waits for room: the accepting
// thread pauses and further connections wait in the kernel's listen
// backlog, so a flood of connections cannot grow the queue.
//
// Thread-safe. Shutdown runs the tasks still queued, then joins the
// workers; StopWaiting lets a paused Enqueue through (the server is
// stopping and every queued task will end at once).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tovrik {

class WorkerPool {
 public:
  WorkerPool(size_t threads, size_t max_pending);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void Enqueue(std::function<void()> task);
  void StopWaiting();
  void Shutdown();

  size_t max_pending() const { return max_pending_; }
  size_t pending() const;
  // The most tasks ever waiting at once.
  size_t peak_pending() const;

 private:
  void Work();

  const size_t max_pending_;
  mutable std::mutex mutex_;
  std::condition_variable task_ready_;
  std::condition_variable room_;
  std::deque<std::function<void()>> tasks_;
  size_t peak_ = 0;
  bool stop_waiting_ = false;
  bool shutting_down_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace tovrik
