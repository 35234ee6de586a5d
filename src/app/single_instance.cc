/*
 * Names the instance lock after the canonical configuration path and turns the platform's lock
 * outcome into an InstanceClaim for the caller.
 */
#include "app/single_instance.h"

#include "app/config_location.h"
#include "platform/host_path.h"
#include "util/path_join.h"

namespace tovrik {

namespace {

std::string CanonicalConfigPath(const std::string& config_path) {
  std::string canonical = platform::CanonicalHostPath(config_path);
  if (!canonical.empty()) return canonical;
  // Not created yet: resolve the directory, which must exist for the file to.
  size_t slash = config_path.rfind('/');
  // A bare name without any slash is used unchanged.
  if (slash == std::string::npos) return config_path;
  std::string dir = platform::CanonicalHostPath(HostDirectoryOf(config_path));
  // When the directory cannot be resolved either, the path is used as given, so two spellings of
  // it may get different locks.
  if (dir.empty()) return config_path;
  return JoinHostPath(dir, config_path.substr(slash + 1));
}

}  // namespace

std::string InstanceLockPath(const std::string& config_path) {
  return CanonicalConfigPath(config_path) + kInstanceLockSuffix;
}

InstanceClaim ClaimInstance(const std::string& config_path, platform::InstanceLock* lock) {
  switch (lock->TryAcquire(InstanceLockPath(config_path))) {
    case platform::LockOutcome::kAcquired:
      return InstanceClaim::kClaimed;
    case platform::LockOutcome::kHeldElsewhere:
      return InstanceClaim::kAnotherRuns;
    case platform::LockOutcome::kUnavailable:
      break;
  }
  // kUnavailable falls through to here: the instance runs unprotected.
  return InstanceClaim::kUnprotected;
}

}  // namespace tovrik
