#include "platform/dir_watcher.h"

#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/files/path_resolver.h"
#include "util/path_join.h"

namespace tovrik::platform {

namespace {

constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB |
                                IN_MODIFY | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr int kWaitMs = 10000;

struct DirIdentity {
  dev_t device;
  ino_t inode;
  bool operator<(const DirIdentity& o) const {
    return device != o.device ? device < o.device : inode < o.inode;
  }
};

// The subdirectories of `dir` (following symbolic links); an unreadable
// directory has none we could list, so it contributes nothing.
std::vector<std::string> SubDirectories(const std::string& dir) {
  std::vector<std::string> out;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return out;
  while (const dirent* e = ::readdir(d)) {
    std::string_view name(e->d_name);
    if (name == "." || name == "..") continue;
    if (e->d_type != DT_DIR && e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) continue;
    std::string child = JoinHostPath(dir, e->d_name);
    struct stat sb;
    if (e->d_type != DT_DIR && (::stat(child.c_str(), &sb) != 0 || !S_ISDIR(sb.st_mode))) continue;
    out.push_back(std::move(child));
  }
  ::closedir(d);
  return out;
}

// A directory that vanished or that we may not read while the tree was
// walked is no failure: the listing could not show its contents either, and
// a change of its own name or permissions is reported by its parent's watch.
bool IgnorableBelowTop(FileStatus status) {
  return status == FileStatus::kNotFound || status == FileStatus::kPathNotFound ||
         status == FileStatus::kAccessDenied;
}

}  // namespace

DirWatcher::~DirWatcher() {
  Stop();
}

bool DirWatcher::Start(FiredFn fired) {
  if (running()) return true;
  inotify_fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  wake_fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (inotify_fd_ >= 0 && wake_fd_ >= 0) {
    fired_ = std::move(fired);
    stop_ = false;
    try {
      thread_ = std::thread([this] { Run(); });
      return true;
    } catch (const std::system_error&) {
      // Reported as a failed start below.
    }
  }
  Stop();
  return false;
}

void DirWatcher::Stop() {
  if (thread_.joinable()) {
    stop_ = true;
    uint64_t one = 1;
    (void)!::write(wake_fd_, &one, sizeof one);
    thread_.join();
  }
  std::lock_guard<std::mutex> lock(mu_);
  if (inotify_fd_ >= 0) ::close(inotify_fd_);  // drops every descriptor it holds
  if (wake_fd_ >= 0) ::close(wake_fd_);
  inotify_fd_ = wake_fd_ = -1;
  users_.clear();
  watches_.clear();
}

FileStatus DirWatcher::Add(WatchId id, const std::string& windows_dir, bool recursive) {
  ResolvedPath top;
  FileStatus st = ResolveExisting(windows_dir, &top);
  if (st == FileStatus::kNotFound) return FileStatus::kPathNotFound;
  if (st != FileStatus::kOk) return st;
  // Held across the walk so that no event of a new descriptor can be read
  // before the descriptor is known.
  std::lock_guard<std::mutex> lock(mu_);
  if (inotify_fd_ < 0) return FileStatus::kBadHandle;
  st = AddDirectoryLocked(id, top.host);
  if (st == FileStatus::kOk && recursive) st = AddSubtreeLocked(id, top.host);
  if (st != FileStatus::kOk) RemoveLocked(id);
  return st;
}

FileStatus DirWatcher::AddSubtreeLocked(WatchId id, const std::string& host_top) {
  std::set<DirIdentity> seen;
  struct stat sb;
  if (::stat(host_top.c_str(), &sb) == 0) seen.insert({sb.st_dev, sb.st_ino});
  std::vector<std::string> pending = SubDirectories(host_top);
  while (!pending.empty()) {
    std::string dir = std::move(pending.back());
    pending.pop_back();
    if (::stat(dir.c_str(), &sb) != 0 || !seen.insert({sb.st_dev, sb.st_ino}).second) continue;
    FileStatus st = AddDirectoryLocked(id, dir);
    if (st != FileStatus::kOk) {
      if (IgnorableBelowTop(st)) continue;
      return st;
    }
    for (std::string& sub : SubDirectories(dir)) pending.push_back(std::move(sub));
  }
  return FileStatus::kOk;
}

FileStatus DirWatcher::AddDirectoryLocked(WatchId id, const std::string& host_dir) {
  int wd = ::inotify_add_watch(inotify_fd_, host_dir.c_str(), kWatchMask);
  if (wd < 0) return FileStatusFromErrno(errno);
  if (users_[wd].insert(id).second) watches_[id].push_back(wd);
  return FileStatus::kOk;
}

void DirWatcher::Remove(WatchId id) {
  std::lock_guard<std::mutex> lock(mu_);
  RemoveLocked(id);
}

void DirWatcher::RemoveLocked(WatchId id) {
  auto it = watches_.find(id);
  if (it == watches_.end()) return;
  for (int wd : it->second) {
    auto users = users_.find(wd);
    if (users == users_.end()) continue;
    users->second.erase(id);
    if (!users->second.empty()) continue;
    users_.erase(users);
    // Fails harmlessly when the kernel dropped the descriptor already
    // (its directory was deleted).
    ::inotify_rm_watch(inotify_fd_, wd);
  }
  watches_.erase(it);
}

size_t DirWatcher::WatchedDirectoryCount() const {
  std::lock_guard<std::mutex> lock(mu_);
  return users_.size();
}

void DirWatcher::Run() {
  pollfd fds[2] = {{wake_fd_, POLLIN, 0}, {inotify_fd_, POLLIN, 0}};
  while (!stop_) {
    if (::poll(fds, 2, kWaitMs) <= 0) continue;  // time-out or interrupted
    if (fds[0].revents != 0) {
      uint64_t count;
      (void)!::read(wake_fd_, &count, sizeof count);
      continue;
    }
    if ((fds[1].revents & POLLIN) == 0) continue;
    for (WatchId id : ReadFired()) fired_(id);
  }
}

std::vector<DirWatcher::WatchId> DirWatcher::ReadFired() {
  alignas(inotify_event) char buffer[16384];
  std::set<WatchId> fired;
  std::lock_guard<std::mutex> lock(mu_);
  for (;;) {
    ssize_t n = ::read(inotify_fd_, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->mask & IN_Q_OVERFLOW) {
        // Changes were lost: nothing watched can be trusted any more.
        for (const auto& [id, wds] : watches_) fired.insert(id);
        continue;
      }
      auto users = users_.find(event->wd);
      if (users != users_.end()) fired.insert(users->second.begin(), users->second.end());
    }
  }
  for (WatchId id : fired) RemoveLocked(id);
  return {fired.begin(), fired.end()};
}

}  // namespace tovrik::platform
