// ReplyQueue: a session's reply lines on their way to the control
// connection, oldest first. Lines leave strictly in order, one at a time,
// only after the socket took the previous one.
//
// Bounded: once kLimit lines wait, further lines are dropped (a client that
// never reads cannot make the server hold replies without end), and the
// progress tick trims the queue to its newest kTrim lines.
//
// Owned by its session; main thread only.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace tovrik {

class RWinSocket;

class ReplyQueue {
 public:
  static constexpr size_t kLimit = 6001;
  static constexpr size_t kTrim = 3000;

  enum class SendResult {
    kEmpty,   // nothing was waiting
    kSent,    // the oldest line went to the socket and left the queue
    kBusy,    // the socket is still sending; the line waits
    kFailed,  // the socket failed; the line stays
  };

  // Appends `line`; false, and nothing queued, when kLimit lines wait.
  bool Push(std::string line);
  // Hands the oldest line to `control`.
  SendResult SendNext(RWinSocket& control);
  // Drops the oldest lines beyond the newest kTrim.
  void TrimToNewest();

  size_t size() const { return lines_.size(); }
  bool empty() const { return lines_.empty(); }
  const std::string& front() const { return lines_.front(); }

 private:
  std::deque<std::string> lines_;
};

}  // namespace tovrik
