/*
 * Exercises DirWatcher on a temporary drive. Start takes a callback that is given the WatchId of a
 * watch whose directory changed; the fixture records each id under a mutex and wakes WaitFired. A
 * watch fires once and is then gone, watches on one directory share one watched descriptor as
 * counted by WatchedDirectoryCount, and a recursive watch adds every directory below its root. Add
 * only succeeds for existing directories while the watcher is started.
 */
#include "platform/dir_watcher.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "platform/files/file_info.h"
#include "platform/files/temp_drive.h"

namespace tovrik::platform {
namespace {

constexpr int kWaitMs = 5000;  // only ever reached when a change is lost

class DirWatcherTest : public TempDrive {
 protected:
  void SetUp() override {
    TempDrive::SetUp();
    // The lock keeps fired_ consistent with WaitFired reading it, and notify_all wakes that wait.
    ASSERT_TRUE(watcher_.Start([this](DirWatcher::WatchId id) {
      std::lock_guard<std::mutex> lock(mu_);
      fired_.push_back(id);
      cv_.notify_all();
    }));
  }

  // The watcher is stopped before the drive it watches is torn down.
  void TearDown() override {
    watcher_.Stop();
    TempDrive::TearDown();
  }

  // Returns every id fired so far, once count is reached or after kWaitMs; on a timeout it returns
  // fewer and the test's comparison fails.
  std::vector<DirWatcher::WatchId> WaitFired(size_t count) {
    std::unique_lock<std::mutex> lock(mu_);
    cv_.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return fired_.size() >= count; });
    return fired_;
  }

  DirWatcher watcher_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<DirWatcher::WatchId> fired_;
};

TEST_F(DirWatcherTest, FirstChangeFiresOnceAndEndsTheWatch) {
  MakeDir("d");
  // "D" names the directory created as "d", so the drive's paths are matched without regard to
  // case.
  ASSERT_EQ(watcher_.Add(1, "T:\\D", false), FileStatus::kOk);
  EXPECT_EQ(watcher_.WatchedDirectoryCount(), 1u);
  MakeFile("d/new");
  EXPECT_EQ(WaitFired(1), std::vector<DirWatcher::WatchId>{1});
  // After firing, the watch and its directory are both gone.
  EXPECT_EQ(watcher_.WatchedDirectoryCount(), 0u);
}

TEST_F(DirWatcherTest, WatchesOfOneDirectoryShareItsDescriptor) {
  MakeDir("d");
  ASSERT_EQ(watcher_.Add(1, "T:\\d", false), FileStatus::kOk);
  ASSERT_EQ(watcher_.Add(2, "T:\\d", false), FileStatus::kOk);
  EXPECT_EQ(watcher_.WatchedDirectoryCount(), 1u);
  // Removing one of two watches keeps the shared directory; an unknown id changes nothing.
  watcher_.Remove(1);
  watcher_.Remove(99);
  EXPECT_EQ(watcher_.WatchedDirectoryCount(), 1u);
  MakeFile("d/new");
  EXPECT_EQ(WaitFired(1), std::vector<DirWatcher::WatchId>{2});
}

TEST_F(DirWatcherTest, RecursiveWatchCoversEveryDirectoryBelowOnce) {
  MakeDir("d/a/deep");
  MakeDir("d/b");
  std::filesystem::create_directory_symlink("..", Host("d/a/loop"));
  ASSERT_EQ(watcher_.Add(1, "T:\\d", true), FileStatus::kOk);
  // d, d/a, d/a/deep and d/b make four; the loop link back up to d is not followed and adds
  // nothing.
  EXPECT_EQ(watcher_.WatchedDirectoryCount(), 4u);
  ASSERT_EQ(watcher_.Add(2, "T:\\d", false), FileStatus::kOk);
  MakeFile("d/a/deep/new");
  EXPECT_EQ(WaitFired(1), std::vector<DirWatcher::WatchId>{1});
  // The change is two levels below d, so only the recursive watch fires; the plain watch on d
  // keeps d counted.
  EXPECT_EQ(watcher_.WatchedDirectoryCount(), 1u) << "the plain watch stays";
}

TEST_F(DirWatcherTest, AttributeAndWriteChangesFire) {
  MakeDir("d");
  MakeFile("d/f", "x");
  ASSERT_EQ(watcher_.Add(1, "T:\\d", false), FileStatus::kOk);
  ASSERT_EQ(SetFileTimes("T:\\d\\f", 1, 1), FileStatus::kOk);
  ASSERT_EQ(WaitFired(1).size(), 1u);
  // Watch 1 already fired and is gone, so a second watch is needed to see the write.
  ASSERT_EQ(watcher_.Add(2, "T:\\d", false), FileStatus::kOk);
  std::ofstream(Host("d/f"), std::ios::app) << "more";
  EXPECT_EQ(WaitFired(2), (std::vector<DirWatcher::WatchId>{1, 2}));
}

TEST_F(DirWatcherTest, DeletingTheWatchedDirectoryFires) {
  MakeDir("d");
  ASSERT_EQ(watcher_.Add(1, "T:\\d", false), FileStatus::kOk);
  std::filesystem::remove(Host("d"));
  EXPECT_EQ(WaitFired(1), std::vector<DirWatcher::WatchId>{1});
}

TEST_F(DirWatcherTest, OnlyExistingDirectoriesCanBeWatched) {
  MakeFile("file");
  EXPECT_EQ(watcher_.Add(1, "T:\\missing", false), FileStatus::kPathNotFound);
  EXPECT_EQ(watcher_.Add(2, "T:\\file", false), FileStatus::kPathNotFound);
  EXPECT_EQ(watcher_.WatchedDirectoryCount(), 0u);
  watcher_.Stop();
  MakeDir("d");
  // Once stopped, Add refuses even an existing directory with kBadHandle.
  EXPECT_EQ(watcher_.Add(3, "T:\\d", false), FileStatus::kBadHandle);
}

}  // namespace
}  // namespace tovrik::platform
