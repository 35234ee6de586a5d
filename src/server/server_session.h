// What the server object knows of a session: the registry keeps these, routes
// socket notifications to them and destroys them. The protocol engine's
// session class derives from it.
//
// Main thread only. Sessions are destroyed only by the registry, never from
// inside their own handlers (they post their destruction instead).
#pragma once

#include <cstdint>
#include <string>

#include "server/session_report.h"

#include "server/rtimer.h"

namespace tovrik {

class ServerSession : public RTimer {
 public:
  ~ServerSession() override = default;

  virtual uint32_t number() const = 0;
  // Upper-case account name given with USER; empty before.
  virtual const std::string& user_name() const = 0;
  // The server address the client connected to, first octet most significant.
  virtual uint32_t local_address() const = 0;
  virtual bool anonymous() const = 0;
  // The client's dotted address.
  virtual const std::string& client_address() const = 0;
  // A notification (operation, status) for a socket this session owns.
  virtual void OnSessionSocketEvent(uint32_t socket_id, int operation, int status) = 0;
  // An event hook's resume message for session `number`.
  virtual void ResumeAfterHook(uint32_t number) = 0;
  // What the user information window shows of this session.
  virtual SessionReport Report() const { return {}; }
  // The operator throws this session out: it asks for its destruction
  // without a reply, and a running transfer ends as killed by the server.
  virtual void KillByOperator() {}
};

}  // namespace tovrik
