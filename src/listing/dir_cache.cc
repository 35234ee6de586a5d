#include "listing/dir_cache.h"

#include <algorithm>
#include <chrono>

#include "listing/listing_options.h"
#include "platform/clock.h"
#include "util/ascii_case.h"

namespace tovrik {

namespace {

using platform::FileStatus;

// The directory a listed path came from: the path cut before its last "\",
// which stays when it ends a drive root ("C:\").
std::string WatchedDirectory(std::string_view listed_path) {
  size_t sep = listed_path.rfind('\\');
  if (sep == std::string_view::npos) return std::string(listed_path);
  return std::string(listed_path.substr(0, sep == 2 ? sep + 1 : sep));
}

// A mask without wildcards names one entry, and when that is a directory
// the listing showed its contents: they change without a word to the
// parent's watch, so the named directory is watched as well.
std::string NamedDirectory(std::string_view listed_path) {
  size_t sep = listed_path.rfind('\\');
  std::string_view mask = listed_path.substr(sep == std::string_view::npos ? 0 : sep + 1);
  if (mask.empty() || mask.find_first_of("*?") != std::string_view::npos) return {};
  return std::string(listed_path);
}

// The index key of a directory: folded, without a closing "\" except at a
// drive root, so "C:\Pub\" and "c:\pub" meet.
std::string DirectoryKey(std::string_view directory) {
  while (directory.size() > 3 && directory.back() == '\\') directory.remove_suffix(1);
  return FoldCase(directory);
}

// The directory above `key`, "" above a drive root or a path without "\".
std::string ParentKey(const std::string& key) {
  size_t sep = key.rfind('\\');
  if (sep == std::string::npos || sep + 1 == key.size()) return {};
  return key.substr(0, sep == 2 ? sep + 1 : sep);
}

}  // namespace

DirCacheHandle::DirCacheHandle(DirCache* cache) : cache_(cache ? cache : &ProcessDirCache()) {
  cache_->EnsureCreated();
}

DirCacheHandle::~DirCacheHandle() {
  if (filling_) cache_->Close(this);
}

void DirCacheHandle::Reset() {
  filling_ = reading_ = false;
  index_ = -1;
  generation_ = 0;
  pending_.clear();
  lines_.reset();
  next_line_ = 0;
}

DirCache::~DirCache() {
  TearDown();
}

void DirCache::EnsureCreated() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (created_) return;
    entries_.assign(static_cast<size_t>(capacity_), Entry{});
    created_ = true;
  }
  if (!watcher_.Start([this](platform::DirWatcher::WatchId id) { OnChange(id); })) {
    std::lock_guard<std::mutex> lock(mu_);
    max_age_ = kUnwatchedSeconds;
  }
}

void DirCache::TearDown() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    for (Entry& e : entries_) EmptyLocked(&e);
    entries_.clear();
    by_directory_.clear();
    created_ = false;
  }
  // Outside the lock: the watcher thread may be waiting for it.
  watcher_.Stop();
}

void DirCache::Configure(int32_t entries, int32_t max_age_seconds) {
  TearDown();
  std::lock_guard<std::mutex> lock(mu_);
  capacity_ = std::clamp(entries, 1, kMaxEntries);
  max_age_ = std::clamp(max_age_seconds, 1, kMaxAgeSeconds);
}

void DirCache::SetWatching(bool on) {
  std::lock_guard<std::mutex> lock(mu_);
  watching_ = on;
}

void DirCache::Flush() {
  std::lock_guard<std::mutex> lock(mu_);
  for (Entry& e : entries_) EmptyLocked(&e);
  by_directory_.clear();
}

void DirCache::Destroy() {
  TearDown();
}

void DirCache::EmptyLocked(Entry* e) {
  if (e->watch != 0) watcher_.Remove(e->watch);
  *e = Entry{};
  e->generation = ++next_generation_;
}

bool DirCache::MatchesLocked(const Entry& e, std::string_view user_name, uint32_t server_address,
                             std::string_view listed_path, std::string_view options) const {
  return e.expiry != 0 && e.server_address == server_address && e.options == options &&
         EqualsIgnoringCase(e.user_name, user_name) &&
         EqualsIgnoringCase(e.listed_path, listed_path);
}

bool DirCache::Lookup(DirCacheHandle* handle, std::string_view user_name, uint32_t server_address,
                      std::string_view listed_path, std::string_view options) {
  if (handle->filling_) Close(handle);
  std::string key = NormalizeListingOptions(options);
  // Ages run on the monotonic scale: a wall clock set back must not keep
  // a listing for as long as it went back. Seconds from 2 up, because 0 and
  // 1 mark empty and invalidated entries.
  const int64_t now = platform::ProcessClock().MonotonicMs() / 1000 + 2;
  EnsureCreated();
  std::lock_guard<std::mutex> lock(mu_);
  size_t victim = 0;
  int64_t lowest = entries_[0].last_use;
  for (size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.expiry > 0 && e.expiry <= now) EmptyLocked(&e);
    if (MatchesLocked(e, user_name, server_address, listed_path, key)) {
      e.last_use = now;  // the age runs from the fill, hits do not extend it
      hits_.fetch_add(1, std::memory_order_relaxed);
      handle->Reset();
      handle->index_ = static_cast<int>(i);
      handle->generation_ = e.generation;
      handle->lines_ = e.lines;
      return true;
    }
    if (e.last_use < lowest) {
      lowest = e.last_use;
      victim = i;
    }
  }
  misses_.fetch_add(1, std::memory_order_relaxed);
  StartFillLocked(handle, static_cast<int>(victim), user_name, server_address, listed_path,
                  std::move(key), now);
  return false;
}

void DirCache::StartFillLocked(DirCacheHandle* handle, int index, std::string_view user_name,
                               uint32_t server_address, std::string_view listed_path,
                               std::string options, int64_t now) {
  Entry& e = entries_[static_cast<size_t>(index)];
  if (e.last_use != 0) EmptyLocked(&e);
  e.user_name = user_name;
  e.listed_path = listed_path;
  e.options = std::move(options);
  e.server_address = server_address;
  e.expiry = now + max_age_;
  e.last_use = now;
  e.lines = std::make_shared<CachedLines>();
  e.generation = ++next_generation_;
  IndexEntryLocked(index);
  handle->Reset();
  handle->filling_ = true;
  handle->index_ = index;
  handle->generation_ = e.generation;
  handle->lines_ = e.lines;
}

void DirCache::IndexEntryLocked(int index) {
  // Stale pairs pile up under directories that never change; rebuilding
  // from the live entries now and then keeps the index near their number.
  if (by_directory_.size() > 4 * entries_.size()) {
    by_directory_.clear();
    for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].expiry > 1 && static_cast<int>(i) != index)
        IndexEntryLocked(static_cast<int>(i));
  }
  const Entry& e = entries_[static_cast<size_t>(index)];
  AddToIndexLocked(DirectoryKey(WatchedDirectory(e.listed_path)), index);
  std::string named = NamedDirectory(e.listed_path);
  if (!named.empty()) AddToIndexLocked(DirectoryKey(named), index);
}

void DirCache::AddToIndexLocked(const std::string& key, int index) {
  std::vector<std::pair<int, uint64_t>>& pairs = by_directory_[key];
  // A directory listed again and again without a change would otherwise
  // collect a pair per fill.
  std::erase_if(pairs, [this](const std::pair<int, uint64_t>& p) {
    return entries_[static_cast<size_t>(p.first)].generation != p.second;
  });
  pairs.emplace_back(index, entries_[static_cast<size_t>(index)].generation);
}

void DirCache::InvalidateDirectoryLocked(const std::string& directory, bool recursive_only) {
  auto found = by_directory_.find(directory);
  if (found == by_directory_.end()) return;
  std::vector<std::pair<int, uint64_t>>& pairs = found->second;
  for (size_t i = 0; i < pairs.size();) {
    Entry& e = entries_[static_cast<size_t>(pairs[i].first)];
    const bool live = e.generation == pairs[i].second && e.expiry > 1;
    if (live && recursive_only && !NormalizedOptionsRecursive(e.options)) {
      ++i;
      continue;
    }
    // Marked as the watcher marks; the next lookup empties it and ends
    // its watch.
    if (live) e.expiry = e.last_use = 1;
    pairs[i] = pairs.back();
    pairs.pop_back();
  }
  if (pairs.empty()) by_directory_.erase(found);
}

void DirCache::Invalidate(std::string_view changed_path) {
  std::lock_guard<std::mutex> lock(mu_);
  if (by_directory_.empty()) return;
  std::string key = DirectoryKey(changed_path);
  InvalidateDirectoryLocked(key, false);  // listings of the path itself
  std::string parent = ParentKey(key);
  if (parent.empty()) return;
  InvalidateDirectoryLocked(parent, false);
  for (parent = ParentKey(parent); !parent.empty(); parent = ParentKey(parent))
    InvalidateDirectoryLocked(parent, true);
}

void DirCache::Append(DirCacheHandle* handle, std::string_view text) {
  if (!handle->filling_) return;
  std::lock_guard<std::mutex> lock(mu_);
  for (size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n')) {
    handle->pending_.append(text.substr(0, lf));
    handle->lines_->push_back(std::move(handle->pending_));
    handle->pending_.clear();
    text.remove_prefix(lf + 1);
  }
  handle->pending_.append(text);
}

void DirCache::Close(DirCacheHandle* handle) {
  if (!handle->filling_) return;
  handle->filling_ = false;
  if (!handle->pending_.empty()) {
    std::lock_guard<std::mutex> lock(mu_);
    handle->lines_->push_back(std::move(handle->pending_));
    handle->pending_.clear();
  }
  InstallWatch(handle);
}

void DirCache::InstallWatch(DirCacheHandle* handle) {
  std::string listed;
  bool recursive;
  platform::DirWatcher::WatchId id;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (handle->index_ < 0 || static_cast<size_t>(handle->index_) >= entries_.size()) return;
    Entry& e = entries_[static_cast<size_t>(handle->index_)];
    if (e.generation != handle->generation_) return;  // emptied or reused meanwhile
    if (!watching_) return;                           // the entry keeps its full age
    listed = e.listed_path;
    recursive = NormalizedOptionsRecursive(e.options);
    // Known to the entry before the watch exists, so that a change reported
    // at once finds its entry.
    id = e.watch = ++next_watch_;
  }
  FileStatus st = FileStatus::kBadHandle;
  if (watcher_.running()) {
    std::string named = NamedDirectory(listed);
    st = named.empty() ? FileStatus::kOk : watcher_.Add(id, named, recursive);
    if (st == FileStatus::kPathNotFound) st = FileStatus::kOk;  // a file, or nothing
    if (st == FileStatus::kOk) st = watcher_.Add(id, WatchedDirectory(listed), recursive);
  }
  if (st == FileStatus::kOk) return;
  std::lock_guard<std::mutex> lock(mu_);
  Entry& e = entries_[static_cast<size_t>(handle->index_)];
  if (e.generation == handle->generation_ && e.watch == id) {
    e.watch = 0;
    e.expiry = e.last_use + kUnwatchedSeconds;
  }
}

void DirCache::OnChange(platform::DirWatcher::WatchId id) {
  std::lock_guard<std::mutex> lock(mu_);
  for (Entry& e : entries_) {
    if (e.watch != id) continue;
    e.expiry = 1;
    e.last_use = 1;
    e.watch = 0;  // the watcher ended it when it fired
    ++invalidations_;
    invalidated_.notify_all();
  }
}

int32_t DirCache::capacity() const {
  std::lock_guard<std::mutex> lock(mu_);
  return capacity_;
}

int32_t DirCache::max_age_seconds() const {
  std::lock_guard<std::mutex> lock(mu_);
  return max_age_;
}

uint64_t DirCache::invalidations() const {
  std::lock_guard<std::mutex> lock(mu_);
  return invalidations_;
}

bool DirCache::WaitForInvalidations(uint64_t count, int timeout_ms) const {
  std::unique_lock<std::mutex> lock(mu_);
  return invalidated_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                               [&] { return invalidations_ >= count; });
}

DirCache& ProcessDirCache() {
  static DirCache cache;
  return cache;
}

bool DirCacheLookup(DirCacheHandle* handle, std::string_view user_name, uint32_t server_address,
                    std::string_view listed_path, std::string_view options) {
  return handle->cache().Lookup(handle, user_name, server_address, listed_path, options);
}

void DirCacheAppend(DirCacheHandle* handle, std::string_view text) {
  handle->cache().Append(handle, text);
}

bool DirCacheNextLine(DirCacheHandle* handle, std::string* line) {
  if (!handle->lines_ || handle->next_line_ >= handle->lines_->size()) return false;
  *line = (*handle->lines_)[handle->next_line_++];
  handle->reading_ = true;
  return true;
}

bool DirCacheNextLine(DirCacheHandle* handle, char* buffer, size_t size) {
  std::string line;
  if (size == 0 || !DirCacheNextLine(handle, &line)) return false;
  size_t n = std::min(line.size(), size - 1);
  line.copy(buffer, n);
  buffer[n] = '\0';
  return true;
}

std::shared_ptr<const CachedLines> DirCacheLines(const DirCacheHandle& handle) {
  return handle.lines_;
}

void DirCacheClose(DirCacheHandle* handle) {
  handle->cache().Close(handle);
}

void DirCacheConfigure(int32_t entries, int32_t max_age_seconds) {
  ProcessDirCache().Configure(entries, max_age_seconds);
}

void DirCacheFlush() {
  ProcessDirCache().Flush();
}

void DirCacheDestroy() {
  ProcessDirCache().Destroy();
}

void DirCacheInvalidate(std::string_view changed_path) {
  ProcessDirCache().Invalidate(changed_path);
}

}  // namespace tovrik
