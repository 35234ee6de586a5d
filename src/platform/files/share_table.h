// Share modes for the server's own opens, with the Windows rules: an open
// asks for access (read, write, delete) and states what it lets later opens do
// (share read, write, delete). A new open conflicts with one already held
// when either side asks for an access the other does not share. Deleting or
// renaming a file counts as an open asking for delete access that shares
// everything, so it fails while the file is open without delete sharing.
//
// Only opens made through this layer are known; other processes are not
// covered (the host has no such locks).
//
// Thread rules: the process-wide table is guarded by its own mutex; any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "platform/files/file_status.h"
#include "platform/files/stat_info.h"

namespace tovrik::platform {

enum FileAccess : uint32_t {
  kAccessRead = 1,
  kAccessWrite = 2,
  kAccessDelete = 4,
};

enum FileShare : uint32_t {
  kShareNone = 0,
  kShareRead = 1,
  kShareWrite = 2,
  kShareDelete = 4,
  kShareAll = kShareRead | kShareWrite | kShareDelete,
};

// Whether an open asking (access, share) may coexist with one holding
// (held_access, held_share).
bool SharesCompatible(uint32_t held_access, uint32_t held_share, uint32_t access, uint32_t share);

class ShareTable {
 public:
  using Ticket = uint64_t;  // 0 names no entry

  // The table every File uses.
  static ShareTable& Process();

  // Registers an open of `key`; kSharingViolation (and no entry) on conflict.
  FileStatus Acquire(files_internal::FileKey key, uint32_t access, uint32_t share, Ticket* ticket);
  void Release(Ticket ticket);

  // Runs `operation` under the table's lock when (access, share) conflicts
  // with no open of `key`, so no open can slip in between check and change.
  // `operation` must not call back into the table.
  FileStatus RunUnlessConflict(files_internal::FileKey key, uint32_t access, uint32_t share,
                               const std::function<FileStatus()>& operation);

  // Number of registered opens (all files).
  size_t OpenCount() const;

 private:
  struct KeyHash {
    size_t operator()(const files_internal::FileKey& k) const {
      return std::hash<uint64_t>()(k.inode * 31 + k.device);
    }
  };
  struct Holder {
    Ticket ticket;
    uint32_t access;
    uint32_t share;
  };

  bool ConflictsLocked(files_internal::FileKey key, uint32_t access, uint32_t share) const;

  mutable std::mutex mutex_;
  std::unordered_multimap<files_internal::FileKey, Holder, KeyHash> holders_;
  std::unordered_map<Ticket, files_internal::FileKey> tickets_;
  Ticket next_ticket_ = 1;
};

}  // namespace tovrik::platform
