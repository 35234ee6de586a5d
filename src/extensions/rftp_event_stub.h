// RFTPEventStub: a session's side of the event hooks. It keeps the session's
// event record, raises events through the process's RFTPEventHandler, keeps
// the last reply text and returned Aux, and parks socket notifications while
// the session waits for a postponed verdict.
//
// Owned by its session; main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "tovrik/hook_event.h"

namespace tovrik {

// A socket notification parked while a hook decision is pending.
struct RCIEventStr {
  uint32_t socket_id;
  int operation;
  int status;
};

class RFTPEventStub {
 public:
  // Enabled only when a hook plugin is loaded now; that never changes later.
  RFTPEventStub(uint32_t session_number, std::string_view client_ip, std::string_view server_ip);

  bool enabled() const { return enabled_; }
  TovrikHookEvent& record() { return record_; }
  void SetUser(std::string_view user);
  void SetAux(std::string_view aux);
  void SetAux2(std::string_view aux2);
  void SetTransfer(int32_t elapsed_ms, uint64_t bytes);

  // Raises `event` (with `sub_code`) and returns the verdict; 0 when the
  // stub is not enabled. Keeps the reply text and the returned Aux.
  int Raise(int event, int sub_code = 0);
  // Raises the parked event once more (the resume of a postponed verdict).
  int RaiseAgain();
  const std::string& reply_text() const { return reply_text_; }
  const std::string& returned_aux() const { return returned_aux_; }

  void Park(const RCIEventStr& event) { parked_.push_back(event); }
  bool TakeParked(RCIEventStr* event);

 private:
  bool enabled_;
  TovrikHookEvent record_{};
  std::string reply_text_;
  std::string returned_aux_;
  std::deque<RCIEventStr> parked_;
};

}  // namespace tovrik
