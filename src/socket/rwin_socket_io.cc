// Block and line transfer: the read and write steps run on readiness events.
#include <cstring>

#include "platform/socket_events.h"
#include "socket/rwin_socket.h"
#include "socket/socket_layer.h"

namespace tovrik {

namespace {
SocketLayer& L() {
  return SocketLayer::Get();
}
}  // namespace

void RWinSocket::EndSend(int status) {
  send_file_ = -1;
  send_status_ = status;
  Notify(WS_OP_SEND, status);
  if (tls_after_send_) {
    std::shared_ptr<TlsContext> context = std::move(tls_after_send_);
    tls_after_send_.reset();
    if (status == WS_OK) StartTls(std::move(context));
  }
  if (status != WS_OK && line_send_) {
    send_line_.reset();
    line_send_ = false;
  }
  sending_ = false;
}

void RWinSocket::EndReceive(int status) {
  receive_status_ = status;
  Notify(WS_OP_RECEIVE, status);
  if (status != WS_OK && line_receive_) {
    receive_line_.reset();
    line_receive_ = false;
    line_available_ = false;
  }
  receiving_ = false;
}

// The checks and the start common to SendBlock and SendFileBlock.
int RWinSocket::StartSend(int64_t length, int64_t* sent_counter) {
  int rc = WS_OK;
  if (!L().initialised)
    rc = WS_NoSockLib;
  else if (connecting_ || listening_ || sending_ || line_send_)
    rc = WS_Busy;
  else if (!open_ || handle_ == platform::kInvalidSocket)
    rc = WS_NotCon;
  else if (length < 0)
    rc = WS_Error;
  if (rc == WS_OK) {
    sending_ = true;
    RestartCounters(kSend);
    send_remaining_ = send_total_ = length;
    bytes_sent_ = 0;
    sent_counter_ = sent_counter;
    if (sent_counter_) *sent_counter_ = 0;
    send_status_ = WS_Sending;
    PostSelf(platform::kFdWrite);
  }
  return rc;
}

int RWinSocket::SendBlock(const void* buffer, int64_t length, int64_t* sent_counter) {
  int rc = StartSend(length, sent_counter);
  if (rc == WS_OK) send_position_ = static_cast<const char*>(buffer);
  Trace("Sock ID=%u SendBlock(%p,%lld,%p) --> %s", id_, buffer, static_cast<long long>(length),
        static_cast<void*>(sent_counter), WsStatusName(rc));
  return rc;
}

int RWinSocket::SendFileBlock(int file_fd, int64_t offset, int64_t length, int64_t* sent_counter) {
  int rc = kind_ != kKindTcp || tls_   ? WS_WrongType
           : file_fd < 0 || offset < 0 ? WS_Error
                                       : StartSend(length, sent_counter);
  if (rc == WS_OK) {
    send_file_ = file_fd;
    send_file_offset_ = offset;
  }
  Trace("Sock ID=%u SendFileBlock(%d,%lld,%lld,%p) --> %s", id_, file_fd,
        static_cast<long long>(offset), static_cast<long long>(length),
        static_cast<void*>(sent_counter), WsStatusName(rc));
  return rc;
}

bool RWinSocket::WriteStep(platform::NetError error) {
  if (!sending_ || handle_ == platform::kInvalidSocket) return true;
  RestartCounters(kSend);
  if (error != platform::NetError::kOk) {
    EndSend(MapNetError(error));
    OnSocketEvent(WS_OP_SEND);
    return true;
  }
  int64_t chunk = std::min(send_remaining_, EventBudget(!line_send_ && kind_ == kKindTcp));
  if (chunk > 0) {
    chunk = CapToBudgets(chunk);
    if (chunk == 0) return false;
  }
  platform::NetError e = platform::NetError::kOk;
  if (chunk > 0) {
    size_t n = 0;
    if (send_file_ >= 0)
      e = platform::SendFile(handle_, send_file_, send_file_offset_, static_cast<size_t>(chunk),
                             &n);
    else if (tls_)
      e = TlsSend(send_position_, chunk, &n);
    else if (kind_ == kKindTcp)
      e = platform::Send(handle_, send_position_, static_cast<size_t>(chunk), &n);
    else
      e = platform::SendTo(handle_, send_position_, static_cast<size_t>(send_remaining_), remote_,
                           &n);
    // The file ended before the block did (cut by someone else): the block
    // ends with what went.
    if (e == platform::NetError::kOk && n == 0 && send_file_ >= 0) send_remaining_ = 0;
    if (e == platform::NetError::kOk && n > 0) {
      auto sent = static_cast<int64_t>(n);
      send_remaining_ -= sent;
      if (send_file_ >= 0)
        send_file_offset_ += sent;
      else
        send_position_ += sent;
      bytes_sent_ += sent;
      if (sent_counter_ && !line_send_) *sent_counter_ += sent;
      CountTraffic(sent);
      PostSelf(platform::kFdWrite);
    }
  }
  if (e == platform::NetError::kOk && send_remaining_ == 0)
    EndSend(WS_OK);
  else if (e != platform::NetError::kOk && e != platform::NetError::kWouldBlock)
    EndSend(MapNetError(e));
  OnSocketEvent(WS_OP_SEND);
  return true;
}

int RWinSocket::InitSendLine(int max_length) {
  int rc = WS_OK;
  if (kind_ != kKindTcp)
    rc = WS_WrongType;
  else if (!L().initialised)
    rc = WS_NoSockLib;
  else if (connecting_ || listening_ || sending_ || line_send_)
    rc = WS_Busy;
  else if (!open_ || handle_ == platform::kInvalidSocket)
    rc = WS_NotCon;
  else if (max_length < 0)
    rc = WS_Error;
  if (rc == WS_OK) {
    send_line_max_ = max_length;
    send_line_ = std::make_unique<char[]>(static_cast<size_t>(max_length) + 3);
    send_total_ = max_length + 3;
    bytes_sent_ = 0;
    send_remaining_ = 0;
    line_send_ = true;
    Notify(WS_OP_SEND, WS_OK);
  }
  Trace("Sock ID=%u InitSendLine(%d) --> %s", id_, max_length, WsStatusName(rc));
  return rc;
}

int RWinSocket::SendLine(const char* text) {
  int rc = WS_OK;
  if (!L().initialised)
    rc = WS_NoSockLib;
  else if (!line_send_)
    rc = WS_Error;
  else if (sending_)
    rc = WS_Busy;
  else if (!open_ || handle_ == platform::kInvalidSocket)
    rc = WS_NotCon;
  if (rc == WS_OK) {
    RestartCounters(kSend);
    sending_ = true;
    size_t length = text ? std::strlen(text) : 0;
    size_t copied = std::min(length, static_cast<size_t>(send_line_max_));
    if (copied) std::memcpy(send_line_.get(), text, copied);
    send_line_[copied] = '\r';
    send_line_[copied + 1] = '\n';
    send_position_ = send_line_.get();
    bytes_sent_ = 0;
    send_remaining_ = static_cast<int64_t>(copied) + 2;
    send_status_ = WS_Sending;
    PostSelf(platform::kFdWrite);
    if (length > copied) rc = WS_More;
  }
  Trace("Sock ID=%u SendLine(%p) --> %s", id_, static_cast<const void*>(text), WsStatusName(rc));
  return rc;
}

int RWinSocket::ReceiveBlock(void* buffer, int64_t size, int64_t* received_counter) {
  int rc = StartReceive(buffer, size, received_counter, false);
  Trace("Sock ID=%u ReceiveBlock(%p,%lld,%p,%u) --> %s", id_, buffer, static_cast<long long>(size),
        static_cast<void*>(received_counter), 0u, WsStatusName(rc));
  return rc;
}

int RWinSocket::ReceiveSome(void* buffer, int64_t size, int64_t* received_counter) {
  int rc = StartReceive(buffer, size, received_counter, true);
  Trace("Sock ID=%u ReceiveSome(%p,%lld,%p) --> %s", id_, buffer, static_cast<long long>(size),
        static_cast<void*>(received_counter), WsStatusName(rc));
  return rc;
}

int RWinSocket::ReceiveSomeToPipe(int pipe_fd, int64_t size, int64_t at_least,
                                  int64_t* received_counter) {
  int rc = kind_ != kKindTcp || tls_ ? WS_WrongType
           : pipe_fd < 0             ? WS_Error
                                     : StartReceive(nullptr, size, received_counter, true);
  if (rc == WS_OK) {
    receive_pipe_ = pipe_fd;
    receive_at_least_ = std::clamp<int64_t>(at_least, 1, size);
  }
  Trace("Sock ID=%u ReceiveSomeToPipe(%d,%lld,%lld,%p) --> %s", id_, pipe_fd,
        static_cast<long long>(size), static_cast<long long>(at_least),
        static_cast<void*>(received_counter), WsStatusName(rc));
  return rc;
}

int RWinSocket::StartReceive(void* buffer, int64_t size, int64_t* received_counter, bool some) {
  int rc = WS_OK;
  if (!L().initialised)
    rc = WS_NoSockLib;
  else if (connecting_ || receiving_ || listening_)
    rc = WS_Busy;
  else if (!open_ && !close_pending_)
    rc = WS_NotCon;
  else if (handle_ == platform::kInvalidSocket)
    rc = WS_NotCon;
  bool start = rc == WS_OK && size >= 1;
  if (start) {
    receiving_ = true;
    RestartCounters(kReceive);
    receive_start_ = static_cast<char*>(buffer);
    receive_pipe_ = -1;
    receive_size_ = size;
    receive_held_ = 0;
    bytes_received_ = 0;
    received_counter_ = received_counter;
    if (received_counter_) *received_counter_ = 0;
    receive_status_ = WS_Receiving;
    receive_some_ = some;
    receive_at_least_ = 1;
    PostSelf(platform::kFdRead);
  }
  return rc;
}

int RWinSocket::InitRecLine(int buffer_size, unsigned flags) {
  int rc = WS_OK;
  if (kind_ != kKindTcp)
    rc = WS_WrongType;
  else if (!L().initialised)
    rc = WS_NoSockLib;
  else if (connecting_ || listening_ || receiving_)
    rc = WS_Busy;
  else if (!open_ || handle_ == platform::kInvalidSocket)
    rc = WS_NotCon;
  else if (buffer_size < 3)
    rc = WS_Error;
  if (rc == WS_OK) {
    receive_line_ = std::make_unique<char[]>(static_cast<size_t>(buffer_size));
    receive_start_ = receive_line_.get();
    receive_pipe_ = -1;
    receive_size_ = buffer_size;
    receive_held_ = 0;
    bytes_received_ = 0;
    received_counter_ = nullptr;
    receiving_ = line_receive_ = true;
    line_available_ = false;
    receive_status_ = WS_Receiving;
    if (auto_restart_) elapsed_[kReceive] = 0;
    keep_alive_ = (flags & 1u) != 0;
    PostSelf(platform::kFdRead);
  }
  Trace("Sock ID=%u InitRecLine(%d,%u) --> %s", id_, buffer_size, flags, WsStatusName(rc));
  return rc;
}

}  // namespace tovrik
