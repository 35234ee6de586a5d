// Listening, accepting, connecting, closing and aborting.
#include <cstring>

#include "platform/clock.h"
#include "platform/socket_events.h"
#include "socket/rwin_socket.h"
#include "socket/socket_layer.h"
#include "socket/tls_stream.h"
#include "util/dotted_address.h"

namespace tovrik {

namespace {
SocketLayer& L() {
  return SocketLayer::Get();
}
const char* Text(const char* s) {
  return s ? s : "NULL";
}
int64_t NowSeconds() {
  return platform::ProcessClock().MonotonicMs() / 1000;
}
}  // namespace

int RWinSocket::Listen(uint16_t port, bool reuse_address, const char* address) {
  int rc;
  if (!L().initialised)
    rc = WS_NoSockLib;
  else if (sending_ || receiving_ || connecting_ || listening_ || open_)
    rc = WS_Busy;
  else
    rc = WS_OK;
  if (rc == WS_OK) {
    connection_waiting_ = false;
    health_countdown_ = kHealthCheckSeconds;
    RestartCounters(-1);
    std::optional<platform::Endpoint> bind_to;
    if (address) {
      bind_to = platform::EndpointFromText(address, port);
      if (!bind_to) rc = WS_NoListen;
      if (rc == WS_OK) rc = CreateHandle(platform::FamilyOf(*bind_to));
    } else {
      bind_to.emplace();
      rc = CreateAnyAddressHandle(port, &*bind_to);
    }
    if (rc == WS_OK && reuse_address) platform::SetReuseAddress(handle_, true);
    if (rc == WS_OK) rc = MapNetError(platform::Bind(handle_, *bind_to));
    if (rc == WS_OK) {
      uint32_t events = kind_ == kKindTcp ? (platform::kFdAccept | platform::kFdClose)
                                          : (platform::kFdRead | platform::kFdWrite);
      if (!platform::SelectSocketEvents(handle_, L().window, kMsgReadiness, events)) rc = WS_Error;
    }
    if (rc == WS_OK && kind_ == kKindTcp) {
      listening_ = true;
      listen_status_ = WS_OK;
      RestartCounters(kListen);
      platform::NetError e = platform::Listen(handle_, 50);
      if (e != platform::NetError::kOk && e != platform::NetError::kWouldBlock) {
        listen_status_ = rc = MapNetError(e);
        listening_ = false;
      }
    } else if (rc == WS_OK) {
      open_ = true;
    }
  }
  Trace("Sock ID=%u Listen(%u,%d,%s) --> %s", id_, port, reuse_address ? 1 : 0, Text(address),
        WsStatusName(rc));
  return rc;
}

int RWinSocket::AcceptHost(RWinSocket& listener) {
  int rc = WS_OK;
  if (kind_ != kKindTcp)
    rc = WS_WrongType;
  else if (!L().initialised)
    rc = WS_NoSockLib;
  else if (listening_ || sending_ || receiving_ || open_)
    rc = WS_Busy;
  if (rc == WS_OK) {
    listener.connection_waiting_ = false;
    listener.graceful_started_ = false;
    HardClose();
    platform::SocketHandle h;
    platform::NetError e = platform::Accept(listener.handle_, &h);
    if (e == platform::NetError::kWouldBlock)
      rc = WS_NoCaller;
    else if (e != platform::NetError::kOk)
      rc = MapNetError(e);
    if (rc == WS_OK) {
      handle_ = h;
      L().by_handle[h] = this;
      uint32_t events = platform::kFdRead | platform::kFdWrite | platform::kFdClose;
      if (platform::SetNonBlocking(h) != platform::NetError::kOk ||
          !platform::SelectSocketEvents(h, L().window, kMsgReadiness, events))
        rc = WS_Error;
    }
    if (rc == WS_OK) {
      RestartCounters(-1);
      if (auto_restart_) listener.elapsed_[kListen] = listener.idle_seconds_ = 0;
      open_ = true;
      close_pending_ = false;
      graceful_started_ = close_retry_ = false;
    }
  }
  Trace("Sock ID=%u AcceptHost(%u) --> %s", id_, listener.id_, WsStatusName(rc));
  return rc;
}

int RWinSocket::CallHost(const char* host, uint16_t remote_port, uint16_t local_port,
                         const char* local_address) {
  int rc = WS_OK;
  if (!L().initialised)
    rc = WS_NoSockLib;
  else if (connecting_ || listening_ || sending_)
    rc = WS_Busy;
  else if (kind_ == kKindTcp && (receiving_ || open_))
    rc = WS_Busy;
  else if (host == nullptr || *host == '\0')
    rc = WS_HostUnknown;
  if (rc == WS_OK) {
    RestartCounters(-1);
    bind_port_ = local_port;
    bind_address_.reset();
    if (local_address) bind_address_ = platform::EndpointFromText(local_address, local_port);
    connect_after_lookup_ = false;
    const std::optional<platform::Endpoint> remote = platform::EndpointFromText(host, remote_port);
    remote_ = remote.value_or(platform::Endpoint{0, remote_port});
    resolved_ = remote.has_value();
    if (kind_ == kKindTcp) {
      connecting_ = true;
      if (resolved_) {
        rc = ConnectStep(false);
      } else {
        if (!host_name_) host_name_ = std::make_unique<char[]>(kHostNameSize);
        std::strncpy(host_name_.get(), host, kHostNameSize - 1);
        host_name_[kHostNameSize - 1] = '\0';
        connect_after_lookup_ = true;
        rc = DNSLookup(host_name_.get(), kHostNameSize);
        if (rc == WS_OK)
          lookup_internal_ = true;
        else
          connecting_ = connect_after_lookup_ = false;
      }
    } else if (!resolved_) {
      rc = WS_HostUnknown;
    } else {
      rc = CreateHandle(platform::FamilyOf(remote_));
      if (rc == WS_OK && NeedsBind()) {
        platform::SetReuseAddress(handle_, true);
        rc = MapNetError(platform::Bind(handle_, LocalEndpoint()));
      }
      if (rc == WS_OK && !platform::SelectSocketEvents(handle_, L().window, kMsgReadiness,
                                                       platform::kFdRead | platform::kFdWrite))
        rc = WS_Error;
      if (rc == WS_OK) open_ = true;
    }
  }
  Trace("Sock ID=%u CallHost(%s,%u,%u,%s) --> %s", id_, Text(host), remote_port, local_port,
        Text(local_address), WsStatusName(rc));
  return rc;
}

bool RWinSocket::UsableBindAddress() const {
  return bind_address_ && bind_address_->v6 == remote_.v6 &&
         !platform::IsUnspecified(*bind_address_);
}

bool RWinSocket::NeedsBind() const {
  return bind_port_ != 0 || UsableBindAddress();
}

// The local address of a connection: the one asked for when it is of the
// remote's family (a connection cannot cross families), else any address.
platform::Endpoint RWinSocket::LocalEndpoint() const {
  platform::Endpoint local = UsableBindAddress() ? *bind_address_ : platform::Endpoint{};
  local.v6 = remote_.v6;
  local.port = bind_port_;
  return local;
}

int RWinSocket::ConnectStep(bool after_lookup) {
  if (!connecting_) return WS_Error;
  if (after_lookup) {
    connect_after_lookup_ = false;
    if (lookup_status_ == WS_OK) {
      const std::optional<platform::Endpoint> remote =
          platform::EndpointFromText(host_name_.get(), remote_.port);
      if (remote) remote_ = *remote;
      resolved_ = remote.has_value();
    }
  }
  auto fail = [&](int status) {
    connecting_ = false;
    connect_status_ = status;
    if (after_lookup) Notify(WS_OP_CONNECT, status);
    return status;
  };
  if (!resolved_) return fail(WS_HostUnknown);
  int rc = CreateHandle(platform::FamilyOf(remote_));
  if (rc != WS_OK) return fail(rc);
  if (NeedsBind()) {
    platform::SetReuseAddress(handle_, true);
    rc = MapNetError(platform::Bind(handle_, LocalEndpoint()));
    if (rc != WS_OK) return fail(rc);
  }
  if (!platform::SelectSocketEvents(handle_, L().window, kMsgReadiness,
                                    platform::kFdConnect | platform::kFdClose))
    return fail(WS_Error);
  RestartCounters(kConnect);
  platform::NetError e = platform::Connect(handle_, remote_);
  Trace("Sock ID=%u connect(%s:%u) --> %s", id_, platform::EndpointAddressText(remote_).c_str(),
        remote_.port, platform::NetErrorName(e));
  if (e == platform::NetError::kOk || e == platform::NetError::kWouldBlock) return WS_OK;
  return fail(MapNetError(e));
}

void RWinSocket::OnReadiness(uint32_t event, platform::NetError error) {
  switch (event) {
    case platform::kFdAccept:
      AcceptEvent(error);
      break;
    case platform::kFdConnect:
      ConnectEvent(error);
      break;
    case platform::kFdClose:
      CloseEvent(error);
      break;
    default:
      break;
  }
}

void RWinSocket::AcceptEvent(platform::NetError error) {
  if (!listening_) return;
  listen_status_ = MapNetError(error);
  connection_waiting_ = error == platform::NetError::kOk;
  Notify(WS_OP_LISTEN, listen_status_);
  OnSocketEvent(WS_OP_LISTEN);
}

void RWinSocket::ConnectEvent(platform::NetError error) {
  if (!connecting_ || handle_ == platform::kInvalidSocket) return;
  int status = MapNetError(error);
  if (status == WS_OK) {
    open_ = true;
    close_pending_ = false;
    graceful_started_ = close_retry_ = false;
    uint32_t events = platform::kFdRead | platform::kFdWrite | platform::kFdClose;
    if (!platform::SelectSocketEvents(handle_, L().window, kMsgReadiness, events))
      status = WS_Error;
  }
  connect_status_ = status;
  Notify(WS_OP_CONNECT, status);
  connecting_ = false;
  OnSocketEvent(WS_OP_CONNECT);
  if (auto_restart_) elapsed_[kConnect] = idle_seconds_ = 0;
}

void RWinSocket::CloseEvent(platform::NetError error) {
  if (!open_ || close_pending_) return;
  RestartCounters(-1);
  int status = error == platform::NetError::kOk ? WS_SoftClose : MapNetError(error);
  if (status != WS_SoftClose && !receiving_) {
    FinishClose(status);
    return;
  }
  close_status_ = status;
  close_pending_ = true;
  PostSelf(platform::kFdRead);
}

void RWinSocket::FinishClose(int status) {
  close_pending_ = false;
  listen_status_ = connect_status_ = send_status_ = receive_status_ = status;
  open_ = false;
  if (listening_) Notify(WS_OP_LISTEN, status);
  if (connecting_) Notify(WS_OP_CONNECT, status);
  if (sending_) Notify(WS_OP_SEND, status);
  if (receiving_) Notify(WS_OP_RECEIVE, status);
  Notify(WS_OP_CLOSE, status);
  listening_ = connecting_ = sending_ = receiving_ = false;
  line_available_ = false;
  OnSocketEvent(WS_OP_CLOSE);
}

int RWinSocket::DisconnectHost(int delay_seconds) {
  int rc;
  if (!L().initialised)
    rc = WS_NoSockLib;
  else if (!open_ || handle_ == platform::kInvalidSocket)
    rc = WS_NotCon;
  else if (delay_seconds > 0) {
    delayed_close_ = delay_seconds;
    rc = WS_Busy;
  } else if (tls_ && tls_->handshaking()) {
    // Nothing was sent (an empty listing or file): the client still gets
    // its handshake and then close_notify, not a connection cut mid-way.
    // A client that never finishes it is cut after the graceful time.
    close_after_handshake_ = true;
    close_after_handshake_seconds_ = kGracefulCloseSeconds;
    rc = WS_Busy;
  } else {
    delayed_close_ = 0;
    listening_ = sending_ = receiving_ = false;
    RestartCounters(-1);
    if (graceful_started_ && NowSeconds() - graceful_start_s_ > kGracefulCloseSeconds) {
      HardClose();
      Notify(WS_OP_CLOSE, WS_Timeout);
      rc = WS_OK;
    } else {
      if (!graceful_started_) {
        graceful_started_ = true;
        graceful_start_s_ = NowSeconds();
      }
      // close_notify leaves before the connection closes (and so before
      // the reply that follows a finished transfer).
      if (tls_) tls_->Shutdown();
      platform::SelectSocketEvents(handle_, platform::kNoWindow, 0, 0);
      if (kind_ == kKindTcp) {
        platform::SetLinger(handle_, close_retry_, 30);
        platform::Shutdown(handle_, platform::ShutdownHow::kReceive);
        platform::Shutdown(handle_, platform::ShutdownHow::kSend);
      }
      L().by_handle.erase(handle_);
      platform::NetError e = platform::CloseSocket(handle_);
      // The descriptor is gone whatever close reported.
      handle_ = platform::kInvalidSocket;
      tls_.reset();
      open_ = false;
      rc = e == platform::NetError::kOk ? WS_OK : MapNetError(e);
      Notify(WS_OP_CLOSE, e == platform::NetError::kOk ? WS_SoftClose : WS_Closed);
    }
  }
  Trace("Sock ID=%u DisconnectHost(%d) --> %s", id_, delay_seconds, WsStatusName(rc));
  return rc;
}

void RWinSocket::Abort(int selector) {
  auto selected = [selector](int type) { return selector == WS_TYPE_ALL || selector == type; };
  if (selected(WS_TYPE_SEND) && sending_) EndSend(WS_Aborted);
  if (selected(WS_TYPE_REC) && receiving_) EndReceive(WS_Aborted);
  if (selected(WS_TYPE_CON) && connecting_) {
    connect_status_ = WS_Aborted;
    Notify(WS_OP_CONNECT, WS_Aborted);
    connecting_ = false;
  }
  if (selected(WS_TYPE_SERV) && lookup_pending_) {
    lookup_status_ = WS_Aborted;
    platform::CancelLookup(lookup_request_);
    if (!lookup_internal_) Notify(WS_OP_LOOKUP, WS_Aborted);
    lookup_pending_ = false;
  }
  if (selected(WS_TYPE_LIST) && listening_) {
    listen_status_ = WS_Aborted;
    Notify(WS_OP_LISTEN, WS_Aborted);
    listening_ = false;
  }
  Trace("Sock ID=%u Abort(%s)", id_, WsAbortName(selector));
}

}  // namespace tovrik
