// The states of a session and of its data connection.
#pragma once

namespace tovrik {

enum class SessionState {
  kNotLoggedIn,
  kResolvingName,
  kUserGiven,
  kLoggedIn,
  kRenamePending,
  kRestartPending,
  kWaitingForHook,
  kClosing,
};

enum class DataState {
  kDataIdle,
  kAwaitSend,
  kAwaitReceive,
  kAwaitList,
  kSendingFile,
  kReceivingFile,
  kSendingList,
  kDraining,
};

// The continuation parked while a hook's verdict is postponed.
enum class PendingAction {
  kNone,
  kRetr,
  kStor,
  kAppe,
  kStou,
  kRnto,
  kDele,
  kRmd,
  kMkd,
  kCwd,
  kSite,
};

}  // namespace tovrik
