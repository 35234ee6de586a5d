#include "console/web/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tovrik {
namespace {

// However fast tasks arrive, no more than max_pending wait at once: the
// producer is held back instead.
TEST(WorkerPoolTest, WaitingTasksNeverExceedTheBound) {
  WorkerPool pool(2, 4);
  std::atomic<int> done{0};
  std::thread producer([&] {
    for (int i = 0; i < 200; ++i) {
      pool.Enqueue([&] {
        std::this_thread::yield();
        ++done;
      });
    }
  });
  producer.join();
  pool.Shutdown();
  EXPECT_EQ(200, done.load());
  EXPECT_LE(pool.peak_pending(), 4u);
  EXPECT_GE(pool.peak_pending(), 1u);
}

TEST(WorkerPoolTest, ShutdownRunsWhatIsQueued) {
  std::atomic<int> done{0};
  {
    WorkerPool pool(1, 100);
    for (int i = 0; i < 50; ++i) pool.Enqueue([&] { ++done; });
  }
  EXPECT_EQ(50, done.load());
}

TEST(WorkerPoolTest, StopWaitingLetsAHeldProducerThrough) {
  WorkerPool pool(1, 1);
  std::atomic<bool> release{false};
  std::atomic<bool> running{false};
  pool.Enqueue([&] {
    running = true;
    while (!release) std::this_thread::yield();
  });
  while (!running) std::this_thread::yield();
  pool.Enqueue([] {});                                 // fills the queue
  std::thread producer([&] { pool.Enqueue([] {}); });  // held back
  pool.StopWaiting();
  producer.join();  // returns although the worker is still busy
  EXPECT_EQ(2u, pool.pending());
  release = true;
  pool.Shutdown();
  EXPECT_EQ(0u, pool.pending());
}

}  // namespace
}  // namespace tovrik
