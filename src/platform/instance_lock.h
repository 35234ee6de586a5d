// An advisory lock that marks "one process runs with this configuration
// file": a lock file next to the configuration file, locked with flock for
// as long as the holder lives.
//
// The lock belongs to the open file, so the kernel releases it when the
// holder exits in any way (crash and SIGKILL included); a stale lock file
// left on disk means nothing. The file itself is never removed: removing it
// while another process is opening it would let two holders lock two
// different files of the same name.
//
// Ownership: an InstanceLock owns its descriptor. Main thread only.
#pragma once

#include <string>

namespace tovrik::platform {

enum class LockOutcome {
  kAcquired,       // this process now holds the lock
  kHeldElsewhere,  // another process holds it
  kUnavailable,    // the lock file could not be opened or locked (read-only directory ...)
};

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Opens (creating when needed) `lock_path` and tries to lock it without
  // waiting. Releases a lock held before.
  LockOutcome TryAcquire(const std::string& lock_path);
  void Release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace tovrik::platform
