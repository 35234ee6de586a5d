#include "socket/socket_layer.h"

#include <algorithm>
#include <cstdio>

#include "platform/socket_events.h"

namespace tovrik {

SocketLayer& SocketLayer::Get() {
  static SocketLayer layer;
  return layer;
}

bool SocketLayer::Startup() {
  if (initialised) return true;
  loop = platform::EventLoop::Main();
  if (loop == nullptr) return false;
  description = platform::StackDescription();
  max_sockets = platform::MaxSockets();
  window = loop->AddWindow(this);
  tick_timer = loop->SetTimer(1000, [] { RWinSocket::Tick(); });
  parked.clear();
  deferred.clear();
  lookup_pool.clear();
  ++second;  // a new loop: no socket has moved in this second yet
  movers_this_second = movers_last_second = 0;
  initialised = true;
  Trace(-1, "Sock ID=0 WSAStartup(0x0101) --> OK");
  return true;
}

void SocketLayer::Cleanup() {
  if (!initialised) return;
  Trace(-1, "Sock ID=0 WSACleanup() --> OK");
  if (loop == platform::EventLoop::Main()) {
    loop->KillTimer(tick_timer);
    loop->RemoveWindow(window);
  }
  tick_timer = 0;
  window = platform::kNoWindow;
  loop = nullptr;
  initialised = false;
  lookup_pool.clear();
  parked.clear();
  deferred.clear();
}

platform::LResult SocketLayer::OnMessage(uint32_t msg, platform::WParam wparam,
                                         platform::LParam lparam) {
  switch (msg) {
    case RWinSocket::kMsgReadiness:
      DispatchReadiness(wparam, lparam);
      break;
    case RWinSocket::kMsgSocketService: {
      auto request = static_cast<platform::LookupRequest>(wparam);
      if (RWinSocket* s = FindByLookup(request)) {
        s->Trace("Sock ID=%u WM_SocketService Handle=%u Stat=%s", s->id_, request,
                 platform::NetErrorName(platform::SelectErrorOf(lparam)));
        s->LookupComplete(platform::SelectErrorOf(lparam));
      }
      break;
    }
    case RWinSocket::kMsgSocketSoftClose:
      if (RWinSocket* s = FindById(static_cast<uint32_t>(wparam))) {
        s->Trace("Sock ID=%u WM_SocketSoftClose", s->id_);
        s->DisconnectHost(0);
      }
      break;
    default:
      break;
  }
  return 0;
}

void SocketLayer::DispatchReadiness(platform::WParam wparam, platform::LParam lparam) {
  auto it = by_handle.find(static_cast<platform::SocketHandle>(wparam));
  if (it != by_handle.end()) {
    RWinSocket* s = it->second;
    uint32_t event = platform::SelectEventOf(lparam);
    platform::NetError error = platform::SelectErrorOf(lparam);
    s->Trace("Sock ID=%u %s Stat=%s", s->id_, platform::SocketEventName(event),
             platform::NetErrorName(error));
    bool parked_it = false;
    const bool handshake_step = s->TlsReadiness(event, error);
    if (handshake_step)
      parked_it = false;
    else if (event == platform::kFdRead)
      parked_it = !s->ReadStep(error);
    else if (event == platform::kFdWrite)
      parked_it = !s->WriteStep(error);
    else
      s->OnReadiness(event, error);
    if (parked_it) AddParked(wparam, lparam);
  }
  if (!parked.empty() || !deferred.empty()) Repost();
}

void SocketLayer::Link(RWinSocket* s) {
  s->next_ = head;
  s->prev_ = nullptr;
  if (head) head->prev_ = s;
  head = s;
  ++live;
}

void SocketLayer::Unlink(RWinSocket* s) {
  if (tick_cursor == s) tick_cursor = s->next_;
  if (s->prev_)
    s->prev_->next_ = s->next_;
  else
    head = s->next_;
  if (s->next_) s->next_->prev_ = s->prev_;
  s->next_ = s->prev_ = nullptr;
  --live;
}

RWinSocket* SocketLayer::FindById(uint32_t id) const {
  for (RWinSocket* s = head; s; s = s->next_)
    if (s->id_ == id) return s;
  return nullptr;
}

RWinSocket* SocketLayer::FindByLookup(platform::LookupRequest request) const {
  for (RWinSocket* s = head; s; s = s->next_)
    if (s->lookup_pending_ && s->lookup_request_ == request) return s;
  return nullptr;
}

void SocketLayer::PostNotification(platform::WindowHandle target, uint32_t message,
                                   platform::WParam code, uint32_t id, const RWinSocket* traced) {
  if (traced)
    traced->Trace("Sock ID=%u NotifyProcess(%s,%s)", id,
                  WsStatusName(NotifyOperation(static_cast<uint32_t>(code))),
                  WsStatusName(NotifyStatus(static_cast<uint32_t>(code))));
  if (loop && loop->PostMessage(target, message, code, id)) return;
  deferred.push_back(Deferred{target, message, code, id});
  if (traced)
    traced->Trace("Sock ID=%u Defer notification message (%u,%u,%u,%u)", id, target, message,
                  static_cast<unsigned>(code), id);
}

void SocketLayer::AddParked(platform::WParam wparam, platform::LParam lparam) {
  parked.push_back(Parked{wparam, lparam, true});
  if (trace_on)
    Trace(-1, "Sock ID=0 AddMessQue(" + std::to_string(window) + "," +
                  std::to_string(RWinSocket::kMsgReadiness) + "," + std::to_string(wparam) + "," +
                  std::to_string(lparam) + ")");
}

void SocketLayer::Repost() {
  while (!deferred.empty()) {
    const Deferred& d = deferred.front();
    if (!loop || !loop->PostMessage(d.window, d.message, d.code, d.id)) return;
    if (trace_on) {
      char line[128];
      std::snprintf(line, sizeof line, "Sock ID=0 Repost notification message (%u,%u,%u,%u)",
                    d.window, d.message, static_cast<unsigned>(d.code),
                    static_cast<unsigned>(d.id));
      Trace(-1, line);
    }
    deferred.pop_front();
  }
  if (global_limit_on && global_budget <= 0) return;
  if (parked.empty() || parked.front().fresh) return;
  const Parked& p = parked.front();
  if (!loop->PostMessage(window, RWinSocket::kMsgReadiness, p.wparam, p.lparam)) return;
  if (trace_on)
    Trace(-1, "Sock ID=0 RePostMessage(" + std::to_string(window) + "," +
                  std::to_string(RWinSocket::kMsgReadiness) + "," + std::to_string(p.wparam) + "," +
                  std::to_string(p.lparam) + ")");
  parked.pop_front();
}

void SocketLayer::Tick() {
  for (Parked& p : parked) p.fresh = false;
  tick_cursor = head;
  while (tick_cursor) {
    RWinSocket* s = tick_cursor;
    tick_cursor = s->next_;
    s->PerSocketTick();
  }
  history[history_index] = bytes_this_second;
  history_index = (history_index + 1) % 8;
  bytes_this_second = 0;
  ++second;
  movers_last_second = movers_this_second;
  movers_this_second = 0;
  if (global_limit_on) global_budget = global_limit;
  Repost();
}

std::unique_ptr<char[]> SocketLayer::TakeLookupBuffer() {
  if (lookup_pool.empty()) return std::make_unique<char[]>(RWinSocket::kLookupBufferSize);
  std::unique_ptr<char[]> b = std::move(lookup_pool.back());
  lookup_pool.pop_back();
  return b;
}

void SocketLayer::ReturnLookupBuffer(std::unique_ptr<char[]> buffer) {
  if (buffer) lookup_pool.push_back(std::move(buffer));
}

int64_t SocketLayer::CountBlockStep(RWinSocket* s) {
  if (s->mover_second_ != second) {
    s->mover_second_ = second;
    ++movers_this_second;
  }
  const int movers = std::max(movers_this_second, movers_last_second);
  const int64_t share = RWinSocket::kTurnBudget / movers;
  return std::clamp(share, RWinSocket::kMinBlockStep, RWinSocket::kEventBudget);
}

void SocketLayer::Trace(int tag, const std::string& line) const {
  if (trace_on && trace_sink) trace_sink(tag, line);
}

}  // namespace tovrik
