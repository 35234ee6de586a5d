/*
 * Runs tasks on a fixed set of threads fed from one mutex-guarded deque. task_ready_ wakes workers
 * when a task arrives or on shutdown. room_ wakes a paused Enqueue when a worker takes a task, or
 * when StopWaiting or Shutdown lifts the bound.
 */
#include "console/web/worker_pool.h"

#include <algorithm>

namespace tovrik {

WorkerPool::WorkerPool(size_t threads, size_t max_pending) : max_pending_(max_pending) {
  threads_.reserve(threads);
  for (size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
  Shutdown();
}

void WorkerPool::Enqueue(std::function<void()> task) {
  std::unique_lock<std::mutex> lock(mutex_);
  // After StopWaiting or Shutdown the bound no longer holds, so the queue can grow past
  // max_pending_, and peak_ records that.
  room_.wait(lock, [&] { return tasks_.size() < max_pending_ || stop_waiting_ || shutting_down_; });
  tasks_.push_back(std::move(task));
  peak_ = std::max(peak_, tasks_.size());
  task_ready_.notify_one();
}

void WorkerPool::StopWaiting() {
  std::lock_guard<std::mutex> lock(mutex_);
  stop_waiting_ = true;
  room_.notify_all();
}

void WorkerPool::Shutdown() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    shutting_down_ = true;
    task_ready_.notify_all();
    room_.notify_all();
  }
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
  threads_.clear();
}

size_t WorkerPool::pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tasks_.size();
}

size_t WorkerPool::peak_pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return peak_;
}

void WorkerPool::Work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      task_ready_.wait(lock, [&] { return !tasks_.empty() || shutting_down_; });
      // Workers leave only once the queue is empty, so tasks queued before Shutdown still run.
      if (tasks_.empty()) return;  // shutting down with nothing left
      task = std::move(tasks_.front());
      tasks_.pop_front();
      room_.notify_one();
    }
    task();
  }
}

}  // namespace tovrik
