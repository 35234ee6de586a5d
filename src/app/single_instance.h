// One server per configuration file: every instance holds an advisory lock
// on "<configuration file>.lock" for its whole life, and an instance started
// with the switch s ends at once (exit code -1) when another process holds
// the lock of the same file. Instances without the switch run regardless.
//
// The lock file's name comes from the configuration file's canonical path
// (links, "." and ".." resolved), so two spellings of one file share a lock.
// A directory where the lock file cannot be created gives no protection: the
// instance runs and holds nothing.
//
// Main thread only.
#pragma once

#include <string>

#include "platform/instance_lock.h"

namespace tovrik {

inline constexpr char kInstanceLockSuffix[] = ".lock";

// "<canonical configuration path>.lock".
std::string InstanceLockPath(const std::string& config_path);

enum class InstanceClaim {
  kClaimed,      // this process holds the lock
  kUnprotected,  // the lock could not be taken for another reason; run anyway
  kAnotherRuns,  // another process holds it
};

// Tries to take the lock of `config_path` into `lock`.
InstanceClaim ClaimInstance(const std::string& config_path, platform::InstanceLock* lock);

}  // namespace tovrik
