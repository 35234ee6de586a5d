#include "socket/rwin_socket.h"

#include <cstdarg>
#include <cstdio>

#include "platform/clock.h"
#include "platform/socket_events.h"
#include "socket/socket_layer.h"
#include "socket/tls_stream.h"
#include "util/dotted_address.h"

namespace tovrik {

namespace {
SocketLayer& L() {
  return SocketLayer::Get();
}
}  // namespace

RWinSocket::RWinSocket(platform::WindowHandle notify_window, uint32_t notify_message, int kind,
                       int trace_tag)
    : trace_tag_(trace_tag),
      kind_(kind == kKindUdp ? kKindUdp : kKindTcp),
      notify_window_(notify_window),
      notify_message_(notify_message) {
  SockLibStartup();
  id_ = L().next_id++;
  if (L().next_id == 0) L().next_id = 1;
  L().Link(this);
}

RWinSocket::~RWinSocket() {
  L().Unlink(this);
  if (lookup_pending_) platform::CancelLookup(lookup_request_);
  lookup_pending_ = false;
  HardClose();
  L().ReturnLookupBuffer(std::move(lookup_buffer_));
}

// --- Layer ---

bool RWinSocket::SockLibStartup() {
  return L().Startup();
}
void RWinSocket::SockLibCleanup() {
  L().Cleanup();
}
bool RWinSocket::Initialised() {
  return L().initialised;
}
const std::string& RWinSocket::StackDescription() {
  return L().description;
}
uint32_t RWinSocket::MaxSockets() {
  return L().initialised ? L().max_sockets : 0;
}
int RWinSocket::LiveCount() {
  return L().live;
}
bool RWinSocket::TraceOn() {
  return L().trace_on;
}
void RWinSocket::Tick() {
  L().Tick();
}

void RWinSocket::SetTraceTarget(bool on, TraceSink sink) {
  if (!sink) return;
  L().trace_sink = std::move(sink);
  L().trace_on = on;
}

void RWinSocket::EnableTrace(bool on) {
  L().trace_on = on && static_cast<bool>(L().trace_sink);
}

void RWinSocket::SetSpeedLimit(int64_t bytes_per_second) {
  SocketLayer& l = L();
  l.global_limit_on = bytes_per_second > 0;
  l.global_limit = l.global_budget = bytes_per_second > 0 ? bytes_per_second : 0;
  l.Trace(-1, "Sock ID=0 SetSpeedLimit(" + std::to_string(bytes_per_second) + ")");
}

int64_t RWinSocket::SpeedLimit() {
  return L().global_limit_on ? L().global_limit : 0;
}

std::vector<int64_t> RWinSocket::ThroughputHistory() {
  return std::vector<int64_t>(std::begin(L().history), std::end(L().history));
}

void RWinSocket::Trace(const char* format, ...) const {
  if (!L().trace_on) return;
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  L().Trace(trace_tag_, line);
}

// --- Helpers shared by the steps ---

void RWinSocket::Notify(int operation, int status) {
  L().PostNotification(notify_window_, notify_message_, MakeNotifyCode(operation, status), id_,
                       this);
}

void RWinSocket::PostSelf(uint32_t event) {
  if (handle_ == platform::kInvalidSocket || !L().loop) return;
  L().loop->PostUnbounded(L().window, kMsgReadiness, handle_,
                          platform::MakeSelectLParam(event, platform::NetError::kOk));
}

void RWinSocket::HardClose() {
  tls_.reset();
  tls_after_send_.reset();
  close_after_handshake_ = false;
  if (handle_ != platform::kInvalidSocket) {
    platform::SelectSocketEvents(handle_, platform::kNoWindow, 0, 0);
    if (kind_ == kKindTcp) {
      platform::SetLinger(handle_, true, 0);
      platform::Shutdown(handle_, platform::ShutdownHow::kBoth);
    }
    L().by_handle.erase(handle_);
    platform::CloseSocket(handle_);
    Trace("Sock ID=%u closesocket() --> OK", id_);
  }
  handle_ = platform::kInvalidSocket;
  listening_ = sending_ = receiving_ = open_ = false;
  bytes_sent_ = bytes_received_ = 0;
}

int RWinSocket::CreateHandle(platform::AddressFamily family) {
  HardClose();
  platform::SocketHandle h;
  auto kind = kind_ == kKindTcp ? platform::SocketKind::kStream : platform::SocketKind::kDatagram;
  platform::NetError e = platform::CreateSocket(kind, family, &h);
  Trace("Sock ID=%u socket(%s,%s) --> %s", id_,
        family == platform::AddressFamily::kIpv6 ? "PF_INET6" : "PF_INET",
        kind_ == kKindTcp ? "SOCK_STREAM" : "SOCK_DGRAM", platform::NetErrorName(e));
  if (e != platform::NetError::kOk) return MapNetError(e);
  handle_ = h;
  L().by_handle[h] = this;
  if (platform::SetNonBlocking(h) != platform::NetError::kOk) return WS_Error;
  return WS_OK;
}

int RWinSocket::CreateAnyAddressHandle(uint16_t port, platform::Endpoint* bind_to) {
  if (kind_ == kKindTcp && CreateHandle(platform::AddressFamily::kIpv6) == WS_OK &&
      platform::SetDualStack(handle_) == platform::NetError::kOk) {
    *bind_to = platform::Endpoint{0, port, true, {}};
    return WS_OK;
  }
  *bind_to = platform::Endpoint{0, port};
  return CreateHandle(platform::AddressFamily::kIpv4);
}

int64_t RWinSocket::CapToBudgets(int64_t chunk) const {
  if (L().global_limit_on) chunk = std::min(chunk, L().global_budget);
  if (local_limit_on_) chunk = std::min(chunk, local_budget_);
  return chunk < 0 ? 0 : chunk;
}

int64_t RWinSocket::EventBudget(bool block) {
  // A speed limit's budget is spent in small steps, so that it spreads
  // over the sockets that share it.
  if (L().global_limit_on || local_limit_on_) return kChunkSize;
  return block ? L().CountBlockStep(this) : kEventBudget;
}

void RWinSocket::CountTraffic(int64_t n) {
  bytes_this_second_ += n;
  L().bytes_this_second += n;
  if (L().global_limit_on) L().global_budget -= n;
  if (local_limit_on_) local_budget_ -= n;
}

bool RWinSocket::Reached(int index) const {
  return timeouts_[index] != -1 && elapsed_[index] >= timeouts_[index];
}

void RWinSocket::RestartCounters(int index) {
  if (!auto_restart_) return;
  if (index >= 0) elapsed_[index] = 0;
  idle_seconds_ = 0;
}

// --- Settings ---

void RWinSocket::SetTimeOut(int listen, int connect, int send, int receive, int lookup,
                            bool auto_restart) {
  auto_restart_ = auto_restart;
  const int values[kTimeoutCount] = {listen, connect, send, receive, lookup};
  for (int i = 0; i < kTimeoutCount; ++i) {
    if (values[i] >= 1)
      timeouts_[i] = values[i];
    else if (values[i] < 0)
      timeouts_[i] = -1;
  }
  Trace("Sock ID=%u SetTimeOut({%d,%d,%d,%d,%d},%d)", id_, listen, connect, send, receive, lookup,
        auto_restart ? 1 : 0);
}

void RWinSocket::GetTimeOut(int values[5], bool* auto_restart) const {
  for (int i = 0; i < kTimeoutCount; ++i) values[i] = timeouts_[i];
  *auto_restart = auto_restart_;
}

void RWinSocket::ResetTimeOut() {
  idle_seconds_ = 0;
  for (int& e : elapsed_) e = 0;
  Trace("Sock ID=%u ResetTimeOut()", id_);
}

void RWinSocket::SetLocalSpeedLimit(int64_t bytes_per_second) {
  local_limit_on_ = bytes_per_second > 0;
  local_limit_ = local_budget_ = bytes_per_second > 0 ? bytes_per_second : 0;
  Trace("Sock ID=%u SetLocalSpeedLimit(%lld)", id_, static_cast<long long>(bytes_per_second));
}

void RWinSocket::SetSocketOption(int option, int value) {
  if (handle_ == platform::kInvalidSocket || value < 0) return;
  platform::NetError e = platform::SetIntOption(handle_, option, value);
  Trace("Sock ID=%u setsockopt(%d,%d) --> %s", id_, option, value, platform::NetErrorName(e));
}

// --- Queries ---

void RWinSocket::GetSockStatus(SockStatus* st) const {
  st->initialised = L().initialised;
  st->open = open_;
  st->listening = listening_;
  st->sending = sending_;
  st->receiving = receiving_;
  st->connection_waiting = listening_ && connection_waiting_;
  st->lookup_pending = lookup_pending_;
  st->bytes_sent = bytes_sent_;
  st->bytes_received = bytes_received_;
  st->connect_status = connect_status_;
  st->listen_status = listen_status_;
  st->send_status = send_status_;
  st->receive_status = receive_status_;
  st->lookup_status = lookup_status_;
}

uint16_t RWinSocket::GetLocalPort() const {
  platform::Endpoint local;
  if (handle_ == platform::kInvalidSocket ||
      platform::GetLocalEndpoint(handle_, &local) != platform::NetError::kOk)
    return 0;
  return local.port;
}

std::string RWinSocket::GetPeerIP() const {
  if (!open_) return "";
  if (kind_ == kKindUdp) return platform::EndpointAddressText(udp_sender_);
  platform::Endpoint peer;
  if (platform::GetPeerEndpoint(handle_, &peer) != platform::NetError::kOk) return "";
  return platform::EndpointAddressText(peer);
}

std::string RWinSocket::GetLocalIP() const {
  platform::Endpoint local;
  if (handle_ != platform::kInvalidSocket &&
      platform::GetLocalEndpoint(handle_, &local) == platform::NetError::kOk &&
      !platform::IsUnspecified(local))
    return platform::EndpointAddressText(local);
  // The address a datagram to the loopback would leave from.
  platform::SocketHandle probe;
  std::string result;
  if (platform::CreateSocket(platform::SocketKind::kDatagram, &probe) == platform::NetError::kOk) {
    if (platform::Bind(probe, {0, 0}) == platform::NetError::kOk &&
        platform::Connect(probe, {0x7f000001, 23456}) == platform::NetError::kOk &&
        platform::GetLocalEndpoint(probe, &local) == platform::NetError::kOk && local.address != 0)
      result = FormatDottedAddress(local.address);
    platform::CloseSocket(probe);
  }
  if (!result.empty()) return result;
  std::vector<uint32_t> all = platform::LocalAddresses();
  return all.empty() ? "" : FormatDottedAddress(all.front());
}

std::string RWinSocket::GetLocalIP(int capacity, std::vector<std::string>* addresses) const {
  addresses->clear();
  for (uint32_t a : platform::LocalAddresses()) {
    if (static_cast<int>(addresses->size()) >= capacity) break;
    addresses->push_back(FormatDottedAddress(a));
  }
  return addresses->empty() ? "" : addresses->front();
}

}  // namespace tovrik
