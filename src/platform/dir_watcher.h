// Directory change watches on inotify, for the listing cache. One thread waits
// on every watch at once (a single inotify descriptor carries them all, so
// there is no per-wait limit on their number) and on an eventfd that asks it
// to stop.
//
// A watch is one-shot, like a change notification that is never re-armed:
// the first change reported for any directory it covers ends the watch, and
// then `fired(id)` runs on the watcher thread. Reported changes are names
// created, deleted or moved, attributes, sizes and write times; a watched
// directory that is itself deleted or moved away fires too, and so does every
// watch when the kernel's event queue overflowed.
//
// inotify hands out one descriptor per watched directory, so watches that
// cover the same directory (two cache entries of one directory) share it;
// the watcher counts their users and drops the descriptor with the last one.
//
// Ownership: owns the inotify descriptor, the eventfd and the thread.
// Thread rules: Start and Stop come from the owning thread; Add and Remove
// from any thread (a mutex guards the watch tables). `fired` runs on the
// watcher thread with no lock of the watcher held, so it may take its
// owner's lock and call Remove, and the owner may call Remove while holding
// that lock. Stop waits for the thread: never call it while holding a lock
// that `fired` takes.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/file_status.h"

namespace tovrik::platform {

class DirWatcher {
 public:
  using WatchId = uint64_t;  // chosen by the owner; 0 is never used
  using FiredFn = std::function<void(WatchId)>;

  DirWatcher() = default;
  ~DirWatcher();
  DirWatcher(const DirWatcher&) = delete;
  DirWatcher& operator=(const DirWatcher&) = delete;

  // Creates the descriptors and starts the thread. False (and nothing
  // running) when any of it fails.
  bool Start(FiredFn fired);
  // Stops the thread and ends every watch. Harmless when not running.
  void Stop();
  bool running() const { return thread_.joinable(); }

  // Watches the existing directory `windows_dir` (resolved ignoring case)
  // and, with `recursive`, every directory below it, symbolic links to
  // directories included (each directory once). On failure nothing stays
  // watched: kPathNotFound for a missing directory, kDiskFull when the
  // kernel's watch limit is reached, kBadHandle when not running.
  FileStatus Add(WatchId id, const std::string& windows_dir, bool recursive);
  // Ends the watch `id`; unknown ids (fired already) are ignored.
  void Remove(WatchId id);

  // Directories currently watched (descriptors held), for tests.
  size_t WatchedDirectoryCount() const;

 private:
  void Run();
  // Reads the pending events and returns the watches they end.
  std::vector<WatchId> ReadFired();
  FileStatus AddDirectoryLocked(WatchId id, const std::string& host_dir);
  // Every directory below `host_top`, each one once (links may loop).
  FileStatus AddSubtreeLocked(WatchId id, const std::string& host_top);
  void RemoveLocked(WatchId id);

  FiredFn fired_;
  std::atomic<bool> stop_{false};
  int inotify_fd_ = -1;
  int wake_fd_ = -1;
  std::thread thread_;

  mutable std::mutex mu_;                        // guards the two maps
  std::map<int, std::set<WatchId>> users_;       // descriptor -> watches using it
  std::map<WatchId, std::vector<int>> watches_;  // watch -> its descriptors
};

}  // namespace tovrik::platform
