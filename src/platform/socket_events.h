// Message-based socket readiness on top of epoll.
//
// A socket selects a set of events and a (window, message); each event is
// then posted once as that message, with wparam = the socket handle and
// lparam = event | (NetError << 16), and is not posted again until the call
// that consumes it re-enables it:
//   read    re-enabled by the next receive (posted again at once when that
//           receive filled its buffer, since more may be waiting);
//   accept  re-enabled by the next accept;
//   write   posted after a connect or accept completes, then again only
//           after a send that would block;
//   connect and close are posted once.
// Main thread only, except that nothing here blocks.
#pragma once

#include <cstdint>

#include "platform/event_loop.h"
#include "platform/net.h"

namespace tovrik::platform {

enum SocketEvent : uint32_t {
  kFdRead = 0x01,
  kFdWrite = 0x02,
  kFdOob = 0x04,
  kFdAccept = 0x08,
  kFdConnect = 0x10,
  kFdClose = 0x20,
};

inline LParam MakeSelectLParam(uint32_t event, NetError error) {
  return static_cast<LParam>(event | (static_cast<uint32_t>(error) << 16));
}
inline uint32_t SelectEventOf(LParam lparam) {
  return static_cast<uint32_t>(lparam) & 0xffff;
}
inline NetError SelectErrorOf(LParam lparam) {
  return static_cast<NetError>((static_cast<uint32_t>(lparam) >> 16) & 0xffff);
}

// Selects `events` for the socket (0 stops all events and forgets it).
// Returns false when the socket cannot be watched.
bool SelectSocketEvents(SocketHandle handle, WindowHandle window, uint32_t message,
                        uint32_t events);

// Called by the socket wrappers (net.cc); not for other callers.
void NoteReceiveCall(SocketHandle handle, bool maybe_more);
void NoteAcceptCall(SocketHandle handle, bool accepted);
void NoteSendBlocked(SocketHandle handle);
void NoteConnectStarted(SocketHandle handle);

// Event names as a message-based stack prints them ("FD_READ" ...).
const char* SocketEventName(uint32_t event);

}  // namespace tovrik::platform
