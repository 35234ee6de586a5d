// The cache of finished listing output: the lines one listing produced for
// one user, server address, listed path (directory, "\", mask) and set of
// options, handed out again until the entry's age runs out or the directory
// it came from changes. Every listing passes through it, also with the cache
// switched off (then 1 entry of 5 seconds).
//
// A listing in progress holds a DirCacheHandle:
//   DirCacheHandle h;                               // the process cache
//   if (!DirCacheLookup(&h, user, address, path, options)) {
//     DirCacheAppend(&h, "line one\nline two\n");   // produce on a miss
//     DirCacheClose(&h);                            // watch the directory
//   }
//   std::string line;
//   while (DirCacheNextLine(&h, &line)) Send(line);  // hit or fresh
// A handle keeps the lines it read or wrote alive on its own: an entry
// emptied or reused meanwhile never changes what the handle hands out, and
// a hit shares the lines instead of copying them.
//
// Changes are reported by a watcher thread (platform/dir_watcher.h) waiting
// on every entry's watch at once. It only ever marks an entry (times 1,
// watch gone); emptying is done by the next lookup on the main thread. An
// entry whose watch cannot be installed lives at most 10 seconds; without
// a watcher every entry's age is 10 seconds.
//
// The server's own changes do not wait for the watcher: a session that
// stores, deletes, renames or creates something calls DirCacheInvalidate
// with the changed path, and every entry that listed its directory (or the
// path itself, or a tree above it recursively) is dropped before the
// session's next command can list it. An index from directory to entries
// keeps that a few hash look-ups per change.
//
// Thread rules: everything here runs on the main thread except the watcher,
// which takes the one lock that guards the entries; the lock is held only
// for in-memory work (never for disk access or a wait). Ages are read from
// the process clock (platform/clock.h) on the main thread only.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/dir_watcher.h"

namespace tovrik {

class DirCache;
using CachedLines = std::vector<std::string>;

// One listing in progress, bound to one cache for its life.
class DirCacheHandle {
 public:
  // Binds to `cache` (the process cache when null) and brings the cache
  // into being when it does not exist yet.
  explicit DirCacheHandle(DirCache* cache = nullptr);
  // Closes a fill the owner left open.
  ~DirCacheHandle();
  DirCacheHandle(const DirCacheHandle&) = delete;
  DirCacheHandle& operator=(const DirCacheHandle&) = delete;

  DirCache& cache() const { return *cache_; }
  bool filling() const { return filling_; }
  bool reading() const { return reading_; }

 private:
  friend class DirCache;
  friend bool DirCacheNextLine(DirCacheHandle* handle, std::string* line);
  friend std::shared_ptr<const CachedLines> DirCacheLines(const DirCacheHandle& handle);

  void Reset();

  DirCache* cache_;
  bool filling_ = false;
  bool reading_ = false;
  int index_ = -1;           // the entry, -1 = none
  uint64_t generation_ = 0;  // the entry's generation when this handle got it
  std::string pending_;      // a partial line waiting for its line feed
  std::shared_ptr<CachedLines> lines_;
  size_t next_line_ = 0;
};

class DirCache {
 public:
  static constexpr int32_t kMaxEntries = 500;
  static constexpr int32_t kMaxAgeSeconds = 86400;
  static constexpr int32_t kUnwatchedSeconds = 10;

  // The configured defaults (DirCacheSize 25, DirCacheTime 600); nothing is
  // allocated and no thread runs before the first handle.
  DirCache() = default;
  ~DirCache();
  DirCache(const DirCache&) = delete;
  DirCache& operator=(const DirCache&) = delete;

  // Tears the cache down (entries, watches, watcher) and stores the new
  // size (clamped to 1..500) and age (clamped to 1..86400 seconds); the next
  // handle builds it again.
  void Configure(int32_t entries, int32_t max_age_seconds);
  // GLOBAL DirCacheWatch: off, no directory is watched and every entry lives
  // its full age (for a tree that other machines change, which inotify does
  // not see). Applies to entries filled from now on.
  void SetWatching(bool on);
  // Empties every entry and ends its watch.
  void Flush();
  // Tears the cache down and keeps the settings (program exit).
  void Destroy();
  // Drops every entry a change of `changed_path` (a file or directory the
  // server just changed) makes stale: listings of its directory, of the
  // path itself, and recursive listings of a directory above it.
  void Invalidate(std::string_view changed_path);

  bool Lookup(DirCacheHandle* handle, std::string_view user_name, uint32_t server_address,
              std::string_view listed_path, std::string_view options);
  void Append(DirCacheHandle* handle, std::string_view text);
  void Close(DirCacheHandle* handle);

  // Inspection for diagnostics and tests.
  int32_t capacity() const;
  int32_t max_age_seconds() const;
  bool watcher_running() const { return watcher_.running(); }
  // How many entries the watcher has invalidated since start; and a wait
  // until that count reaches `count` (false after `timeout_ms`).
  uint64_t invalidations() const;
  bool WaitForInvalidations(uint64_t count, int timeout_ms) const;
  // Lookups answered from the cache, and lookups that started a fill.
  uint64_t hits() const { return hits_.load(std::memory_order_relaxed); }
  uint64_t misses() const { return misses_.load(std::memory_order_relaxed); }

 private:
  friend class DirCacheHandle;

  struct Entry {
    std::string user_name;
    std::string listed_path;
    std::string options;  // normalised
    uint32_t server_address = 0;
    int64_t expiry = 0;    // 0 empty, 1 invalidated, else the time it dies
    int64_t last_use = 0;  // 0 empty, 1 invalidated, else last fill or hit
    std::shared_ptr<CachedLines> lines;
    platform::DirWatcher::WatchId watch = 0;
    uint64_t generation = 0;  // moves whenever the entry is emptied or refilled
  };

  void EnsureCreated();
  void TearDown();
  void EmptyLocked(Entry* entry);
  bool MatchesLocked(const Entry& e, std::string_view user_name, uint32_t server_address,
                     std::string_view listed_path, std::string_view options) const;
  void StartFillLocked(DirCacheHandle* handle, int index, std::string_view user_name,
                       uint32_t server_address, std::string_view listed_path, std::string options,
                       int64_t now);
  void InstallWatch(DirCacheHandle* handle);
  void OnChange(platform::DirWatcher::WatchId id);
  void IndexEntryLocked(int index);
  void AddToIndexLocked(const std::string& key, int index);
  // Marks the live entries indexed under `directory` (folded), only the
  // recursive ones with `recursive_only`; drops the key.
  void InvalidateDirectoryLocked(const std::string& directory, bool recursive_only);

  mutable std::mutex mu_;
  std::atomic<uint64_t> hits_{0};
  std::atomic<uint64_t> misses_{0};
  mutable std::condition_variable invalidated_;
  bool created_ = false;
  int32_t capacity_ = 25;
  int32_t max_age_ = 600;
  bool watching_ = true;
  std::vector<Entry> entries_;
  // Folded directory -> (entry, generation) that listed it; a pair whose
  // entry moved on to another generation is stale and skipped.
  std::unordered_map<std::string, std::vector<std::pair<int, uint64_t>>> by_directory_;
  uint64_t invalidations_ = 0;
  uint64_t next_generation_ = 0;  // process-unique, so a rebuilt cache never
                                  // matches a handle of the torn-down one
  platform::DirWatcher::WatchId next_watch_ = 0;
  platform::DirWatcher watcher_;
};

// The one cache of the process.
DirCache& ProcessDirCache();

// The listing's interface to its handle's cache.
//
// A hit makes the handle read that entry; a miss makes it fill a fresh one
// (the least recently used; an empty one first), and the caller must then
// produce the listing with DirCacheAppend and end it with DirCacheClose.
bool DirCacheLookup(DirCacheHandle* handle, std::string_view user_name, uint32_t server_address,
                    std::string_view listed_path, std::string_view options);
// While filling: every completed line of `text` (split at LF) joins the
// entry; what follows the last LF waits for the next call.
void DirCacheAppend(DirCacheHandle* handle, std::string_view text);
// The next line (the first on the first call); false when there is none.
bool DirCacheNextLine(DirCacheHandle* handle, std::string* line);
// The same into `buffer`, cut to size - 1 characters and terminated.
bool DirCacheNextLine(DirCacheHandle* handle, char* buffer, size_t size);
// Every line of a hit or a closed fill at once, shared with the cache (an
// entry refilled later gets new lines, so these never change); null when
// the handle has none.
std::shared_ptr<const CachedLines> DirCacheLines(const DirCacheHandle& handle);
// Ends a fill: keeps a non-empty partial line and installs the change watch.
void DirCacheClose(DirCacheHandle* handle);

// The process cache's operations for the application: Configure at start-up
// and from the server settings, Flush on reload, after account changes and
// before a directory is renamed, Destroy at exit.
void DirCacheConfigure(int32_t entries, int32_t max_age_seconds);
void DirCacheFlush();
void DirCacheDestroy();
// The process cache's Invalidate, for a session's own changes.
void DirCacheInvalidate(std::string_view changed_path);

}  // namespace tovrik
