#include "session/reply_queue.h"

#include "socket/rwin_socket.h"

namespace tovrik {

bool ReplyQueue::Push(std::string line) {
  if (lines_.size() >= kLimit) return false;
  lines_.push_back(std::move(line));
  return true;
}

ReplyQueue::SendResult ReplyQueue::SendNext(RWinSocket& control) {
  if (lines_.empty()) return SendResult::kEmpty;
  int rc = control.SendLine(lines_.front().c_str());
  if (rc == WS_OK || rc == WS_More) {
    lines_.pop_front();
    return SendResult::kSent;
  }
  return rc == WS_Busy ? SendResult::kBusy : SendResult::kFailed;
}

void ReplyQueue::TrimToNewest() {
  if (lines_.size() <= kTrim) return;
  lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(lines_.size() - kTrim));
}

}  // namespace tovrik
