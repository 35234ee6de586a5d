// The read step, the line scan and ReceiveLine.
#include <cstring>

#include "platform/socket_events.h"
#include "socket/rwin_socket.h"

namespace tovrik {

bool RWinSocket::ReadStep(platform::NetError error) {
  if (!receiving_ || handle_ == platform::kInvalidSocket) return true;
  RestartCounters(kReceive);
  if (error != platform::NetError::kOk) {
    EndReceive(MapNetError(error));
    OnSocketEvent(WS_OP_RECEIVE);
    if (close_pending_) FinishClose(close_status_);
    return true;
  }
  int64_t chunk = std::min(receive_size_ - receive_held_, EventBudget(!line_receive_));
  if (line_receive_ && line_available_) chunk = 0;
  if (chunk > 0) {
    chunk = CapToBudgets(chunk);
    if (chunk == 0) return false;
  }
  bool peer_closed = false;
  bool failed = false;
  if (chunk > 0) {
    size_t n = 0;
    platform::NetError e;
    if (tls_)
      e = TlsReceive(receive_start_ + receive_held_, chunk, &n);
    else if (receive_pipe_ >= 0)
      e = platform::ReceiveToPipe(handle_, receive_pipe_, static_cast<size_t>(chunk), &n);
    else if (kind_ == kKindTcp)
      e = platform::Receive(handle_, receive_start_ + receive_held_, static_cast<size_t>(chunk),
                            &n);
    else
      e = platform::ReceiveFrom(handle_, receive_start_, static_cast<size_t>(receive_size_),
                                &udp_sender_, &n);
    if (e == platform::NetError::kOk && n > 0) {
      auto got = static_cast<int64_t>(n);
      bytes_received_ += got;
      CountTraffic(got);
      if (line_receive_) {
        LineScan(got);
      } else {
        receive_held_ += got;
        if (received_counter_) *received_counter_ += got;
        if (receive_held_ == receive_size_ || kind_ == kKindUdp ||
            (receive_some_ && receive_held_ >= receive_at_least_))
          EndReceive(WS_OK);
      }
      // Records the library already holds raise no readiness event: the
      // next step looks for them.
      if (close_pending_ || tls_) PostSelf(platform::kFdRead);
    } else if (e == platform::NetError::kOk) {
      peer_closed = kind_ == kKindTcp;
    } else if (e == platform::NetError::kWouldBlock) {
      // Bytes waiting that the pipe would not take: small pieces used up
      // its slots before it was full. What it holds ends the block, and
      // the owner empties it.
      if (receive_pipe_ >= 0 && receive_held_ > 0 && platform::HasUnreadBytes(handle_))
        EndReceive(WS_OK);
    } else {
      EndReceive(MapNetError(e));
      failed = true;
    }
  }
  OnSocketEvent(WS_OP_RECEIVE);
  // A failed read after the peer's close still owes the owner its close.
  if (peer_closed || (failed && close_pending_))
    FinishClose(close_pending_ ? close_status_ : WS_SoftClose);
  return true;
}

// Scans `n` bytes just appended to the held data: CR ends a line (becomes a
// NUL), LF and NUL bytes are dropped. A full buffer without CR is cut into a
// line of size - 1 characters (the last byte is overwritten).
void RWinSocket::LineScan(int64_t n) {
  char* begin = receive_start_ + receive_held_;
  char* end = begin + n;
  char* out = begin;
  bool line_end = false;
  for (char* p = begin; p < end; ++p) {
    char c = *p;
    if (c == '\n' || c == '\0') continue;
    if (c == '\r') {
      c = '\0';
      line_end = true;
    }
    *out++ = c;
  }
  receive_held_ = out - receive_start_;
  if (!line_end && receive_held_ == receive_size_) {
    receive_start_[receive_size_ - 1] = '\0';
    line_end = true;
  }
  if (line_end && !line_available_) {
    line_available_ = true;
    Notify(WS_OP_RECEIVE, WS_OK);
  }
}

int RWinSocket::ReceiveLine(char* buffer, int buffer_size) {
  int rc = WS_OK;
  if (!line_receive_ || buffer_size < 3)
    rc = WS_Error;
  else if (!line_available_)
    rc = WS_Nothing;
  if (rc == WS_OK) {
    PostSelf(platform::kFdRead);
    if (auto_restart_) idle_seconds_ = 0;
    // Copy up to and including the line's NUL; a line that does not fit is
    // returned in pieces of buffer_size - 1 characters, losing nothing.
    const char* held = receive_start_;
    const void* nul = std::memchr(held, '\0', static_cast<size_t>(receive_held_));
    int64_t line_length = nul ? static_cast<const char*>(nul) - held : receive_held_;
    int64_t take;
    if (line_length < buffer_size) {
      std::memcpy(buffer, held, static_cast<size_t>(line_length) + 1);
      take = line_length + (nul ? 1 : 0);
    } else {
      take = buffer_size - 1;
      std::memcpy(buffer, held, static_cast<size_t>(take));
      buffer[take] = '\0';
      rc = WS_More;
    }
    receive_held_ -= take;
    std::memmove(receive_line_.get(), held + take, static_cast<size_t>(receive_held_));
    line_available_ = false;
    if (std::memchr(receive_start_, '\0', static_cast<size_t>(receive_held_))) {
      line_available_ = true;
      Notify(WS_OP_RECEIVE, WS_OK);
    }
  }
  Trace("Sock ID=%u ReceiveLine(%p,%d) --> %s", id_, static_cast<void*>(buffer), buffer_size,
        WsStatusName(rc));
  return rc;
}

}  // namespace tovrik
