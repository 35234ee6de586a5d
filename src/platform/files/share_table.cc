/*
 * Tracks the server's own opens with their access and share masks, and decides whether a new open
 * or a name change may proceed. Acquire and Release add and remove holders under one mutex:
 * holders_ groups entries by file key, and tickets_ maps each ticket back to its key so Release
 * can find the holder. RunUnlessConflict checks and runs its operation while holding that same
 * mutex.
 */
#include "platform/files/share_table.h"

namespace tovrik::platform {

using files_internal::FileKey;

namespace {

// True when `asker` wants an access that `holder_share` does not grant.
bool Refused(uint32_t asker_access, uint32_t holder_share) {
  // Example: an asker wanting read against a holder sharing only write lacks kShareRead, so it is
  // refused.
  return ((asker_access & kAccessRead) && !(holder_share & kShareRead)) ||
         ((asker_access & kAccessWrite) && !(holder_share & kShareWrite)) ||
         ((asker_access & kAccessDelete) && !(holder_share & kShareDelete));
}

}  // namespace

bool SharesCompatible(uint32_t held_access, uint32_t held_share, uint32_t access, uint32_t share) {
  // Checked both ways: the holder must share what the new open asks for, and the new open must
  // share what the holder has.
  return !Refused(access, held_share) && !Refused(held_access, share);
}

ShareTable& ShareTable::Process() {
  // Built on first use; C++ guarantees this initialisation happens once even with concurrent
  // callers.
  static ShareTable table;
  return table;
}

bool ShareTable::ConflictsLocked(FileKey key, uint32_t access, uint32_t share) const {
  auto [first, last] = holders_.equal_range(key);
  for (auto it = first; it != last; ++it) {
    if (!SharesCompatible(it->second.access, it->second.share, access, share)) return true;
  }
  return false;
}

FileStatus ShareTable::Acquire(FileKey key, uint32_t access, uint32_t share, Ticket* ticket) {
  std::lock_guard lock(mutex_);
  if (ConflictsLocked(key, access, share)) return FileStatus::kSharingViolation;
  // Tickets start at 1 and only grow, so 0 never names an entry.
  Ticket t = next_ticket_++;
  holders_.emplace(key, Holder{t, access, share});
  tickets_.emplace(t, key);
  *ticket = t;
  return FileStatus::kOk;
}

void ShareTable::Release(Ticket ticket) {
  std::lock_guard lock(mutex_);
  auto found = tickets_.find(ticket);
  // An unknown or already released ticket does nothing, so a second Release of one ticket has no
  // effect.
  if (found == tickets_.end()) return;
  auto [first, last] = holders_.equal_range(found->second);
  for (auto it = first; it != last; ++it) {
    if (it->second.ticket == ticket) {
      holders_.erase(it);
      break;
    }
  }
  tickets_.erase(found);
}

FileStatus ShareTable::RunUnlessConflict(FileKey key, uint32_t access, uint32_t share,
                                         const std::function<FileStatus()>& operation) {
  std::lock_guard lock(mutex_);
  if (ConflictsLocked(key, access, share)) return FileStatus::kSharingViolation;
  // operation runs with mutex_ held; a call back into the table would lock it a second time.
  return operation();
}

size_t ShareTable::OpenCount() const {
  std::lock_guard lock(mutex_);
  return holders_.size();
}

}  // namespace tovrik::platform
