/*
 * Holds a nonblocking exclusive flock on one open lock file; TryAcquire drops any earlier lock
 * first, and Release closes the descriptor, which frees the lock.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace tovrik::platform {

InstanceLock::~InstanceLock() {
  Release();
}

LockOutcome InstanceLock::TryAcquire(const std::string& lock_path) {
  Release();
  int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) return LockOutcome::kUnavailable;
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) {
    fd_ = fd;
    return LockOutcome::kAcquired;
  }
  // errno is saved before close, which may change it; EWOULDBLOCK means another open of the file
  // holds the lock, possibly within this same process.
  int err = errno;
  ::close(fd);
  return err == EWOULDBLOCK ? LockOutcome::kHeldElsewhere : LockOutcome::kUnavailable;
}

void InstanceLock::Release() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

}  // namespace tovrik::platform
