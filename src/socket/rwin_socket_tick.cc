// The once-a-second work of one socket: idle and traffic counters, budget
// refill, the delayed close and every time-out.
#include "platform/net.h"
#include "socket/rwin_socket.h"
#include "socket/socket_layer.h"
#include "socket/tls_stream.h"

namespace tovrik {

void RWinSocket::PerSocketTick() {
  ++idle_seconds_;
  bytes_last_second_ = bytes_this_second_;
  bytes_this_second_ = 0;
  if (local_limit_on_) local_budget_ = local_limit_;
  if (delayed_close_ > 0 && --delayed_close_ <= 0) {
    delayed_close_ = 0;
    DisconnectHost(0);
  }
  if (close_after_handshake_ && --close_after_handshake_seconds_ <= 0) {
    close_after_handshake_ = false;
    tls_.reset();  // the handshake never finished: the connection just closes
    DisconnectHost(0);
  }
  if (TickTimeouts()) return;
  OnSocketEvent(WS_TimerTick);
}

// Returns true when a listening socket failed and its tick ends here.
bool RWinSocket::TickTimeouts() {
  if (listening_) {
    ++elapsed_[kListen];
    int failure = WS_OK;
    if (Reached(kListen)) {
      failure = WS_Timeout;
    } else if (--health_countdown_ <= 0) {
      bool still = false;
      platform::NetError e = platform::IsListening(handle_, &still);
      failure = e != platform::NetError::kOk ? MapNetError(e) : still ? WS_OK : WS_Error;
      if (failure == WS_OK) health_countdown_ = kHealthCheckSeconds;
    }
    if (failure != WS_OK) {
      listening_ = false;
      listen_status_ = failure;
      Notify(WS_OP_LISTEN, failure);
      OnSocketEvent(WS_Timeout);
      return true;
    }
  }
  if (connecting_ && ++elapsed_[kConnect] && Reached(kConnect)) {
    connecting_ = false;
    connect_status_ = WS_Timeout;
    Notify(WS_OP_CONNECT, WS_Timeout);
    OnSocketEvent(WS_Timeout);
  }
  if (sending_ && ++elapsed_[kSend] && Reached(kSend) && send_remaining_ >= 1) {
    EndSend(WS_Timeout);
    if (line_send_) {
      send_line_.reset();
      line_send_ = false;
    }
    OnSocketEvent(WS_Timeout);
  }
  if (receiving_ && ++elapsed_[kReceive] && Reached(kReceive)) {
    EndReceive(WS_Timeout);
    OnSocketEvent(WS_Timeout);
  }
  if (lookup_pending_ && ++elapsed_[kLookup] && Reached(kLookup)) {
    lookup_pending_ = false;
    lookup_status_ = WS_Timeout;
    platform::CancelLookup(lookup_request_);
    if (!lookup_internal_) Notify(WS_OP_LOOKUP, WS_Timeout);
    if (connect_after_lookup_) ConnectStep(true);
    OnSocketEvent(WS_Timeout);
  }
  return false;
}

}  // namespace tovrik
