// TLS on a socket: the start, the handshake steps and the record I/O the
// read and write steps use instead of the plain calls.
#include <algorithm>

#include "platform/socket_events.h"
#include "socket/rwin_socket.h"
#include "socket/socket_layer.h"
#include "socket/tls_stream.h"

namespace tovrik {

int RWinSocket::StartTls(std::shared_ptr<TlsContext> context, const RWinSocket* control,
                         bool must_resume) {
  int rc = WS_OK;
  if (kind_ != kKindTcp)
    rc = WS_WrongType;
  else if (!open_ || handle_ == platform::kInvalidSocket)
    rc = WS_NotCon;
  else if (tls_ || !context || (control && !control->tls_))
    rc = WS_Error;
  if (rc == WS_OK) {
    tls_ = std::make_unique<TlsStream>(std::move(context), handle_,
                                       control ? control->tls_.get() : nullptr, must_resume);
    tls_write_pending_ = 0;
    close_after_handshake_ = false;
    tls_failure_.clear();
    // The client speaks first: reading arms the socket for its hello.
    PostSelf(platform::kFdRead);
  }
  Trace("Sock ID=%u StartTls(%u,%d) --> %s", id_, control ? control->id_ : 0u, must_resume ? 1 : 0,
        WsStatusName(rc));
  return rc;
}

int RWinSocket::StartTlsAfterSend(std::shared_ptr<TlsContext> context) {
  if (!sending_) return StartTls(std::move(context));
  tls_after_send_ = std::move(context);
  return WS_OK;
}

// While the handshake runs, every read and write event is its step; after
// it, an event of one direction also drives a record operation of the
// other direction that waits for it.
bool RWinSocket::TlsReadiness(uint32_t event, platform::NetError error) {
  if (!tls_ || (event != platform::kFdRead && event != platform::kFdWrite)) return false;
  if (tls_->handshaking()) {
    HandshakeStep(error);
    return true;
  }
  if (event == platform::kFdRead && tls_->write_wants_read()) PostSelf(platform::kFdWrite);
  if (event == platform::kFdWrite && tls_->read_wants_write()) PostSelf(platform::kFdRead);
  return false;
}

void RWinSocket::HandshakeStep(platform::NetError error) {
  if (!open_ || handle_ == platform::kInvalidSocket) return;
  RestartCounters(-1);
  TlsStream::Result r =
      error == platform::NetError::kOk ? tls_->Handshake() : TlsStream::Result::kFailed;
  if (r == TlsStream::Result::kWouldBlock) return;
  if (r != TlsStream::Result::kOk) {
    tls_failure_ = error == platform::NetError::kOk
                       ? tls_->failure()
                       : std::string("TLS handshake: ") + platform::NetErrorName(error);
    Trace("Sock ID=%u TLS handshake --> %s", id_, tls_failure_.c_str());
    platform::SelectSocketEvents(handle_, platform::kNoWindow, 0, 0);
    FinishClose(WS_TlsFailed);
    return;
  }
  Trace("Sock ID=%u TLS handshake --> OK", id_);
  if (close_after_handshake_) {
    close_after_handshake_ = false;
    DisconnectHost(0);
    return;
  }
  // Operations started during the handshake go on now.
  PostSelf(platform::kFdRead);
  PostSelf(platform::kFdWrite);
}

// Reads records until `size` bytes came or the socket has no more. Returns
// kOk with 0 bytes when the client ended the stream.
platform::NetError RWinSocket::TlsReceive(char* buffer, int64_t size, size_t* received) {
  *received = 0;
  auto total = static_cast<size_t>(size);
  while (*received < total) {
    size_t n = 0;
    TlsStream::Result r = tls_->Read(buffer + *received, total - *received, &n);
    if (r == TlsStream::Result::kOk) {
      *received += n;
      continue;
    }
    if (*received > 0) break;  // what came first; the end or the error shows next time
    if (r == TlsStream::Result::kWouldBlock) return platform::NetError::kWouldBlock;
    if (r == TlsStream::Result::kClosed) return platform::NetError::kOk;
    tls_failure_ = tls_->failure();
    return platform::NetError::kConnReset;
  }
  return platform::NetError::kOk;
}

// Writes records until `chunk` bytes went or the socket takes no more.
platform::NetError RWinSocket::TlsSend(const char* data, int64_t chunk, size_t* sent) {
  *sent = 0;
  int64_t length = std::max(chunk, std::min(tls_write_pending_, send_remaining_));
  while (static_cast<int64_t>(*sent) < length) {
    size_t n = 0;
    const int64_t left = length - static_cast<int64_t>(*sent);
    TlsStream::Result r = tls_->Write(data + *sent, static_cast<size_t>(left), &n);
    if (r == TlsStream::Result::kOk) {
      tls_write_pending_ = 0;
      *sent += n;
      continue;
    }
    if (r == TlsStream::Result::kWouldBlock) {
      tls_write_pending_ = left;
      return *sent > 0 ? platform::NetError::kOk : platform::NetError::kWouldBlock;
    }
    tls_failure_ = tls_->failure();
    return platform::NetError::kConnReset;
  }
  return platform::NetError::kOk;
}

}  // namespace tovrik
