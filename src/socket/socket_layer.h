// The process-wide state of the socket layer: its hidden window, the list of
// all socket objects, the handle map, the deferred-notification and
// readiness queues, the lookup-buffer pool, the global speed limit and the
// trace target. Main thread only; private to the socket module.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "socket/rwin_socket.h"

namespace tovrik {

class SocketLayer final : public platform::MessageHandler {
 public:
  struct Deferred {
    platform::WindowHandle window;
    uint32_t message;
    platform::WParam code;
    platform::LParam id;
  };
  struct Parked {
    platform::WParam wparam;
    platform::LParam lparam;
    bool fresh;
  };

  static SocketLayer& Get();

  bool Startup();
  void Cleanup();
  platform::LResult OnMessage(uint32_t msg, platform::WParam wparam,
                              platform::LParam lparam) override;

  void Link(RWinSocket* s);
  void Unlink(RWinSocket* s);
  RWinSocket* FindById(uint32_t id) const;
  RWinSocket* FindByLookup(platform::LookupRequest request) const;
  void PostNotification(platform::WindowHandle window, uint32_t message, platform::WParam code,
                        uint32_t id, const RWinSocket* traced);
  void AddParked(platform::WParam wparam, platform::LParam lparam);
  void Repost();
  void Tick();
  std::unique_ptr<char[]> TakeLookupBuffer();
  void ReturnLookupBuffer(std::unique_ptr<char[]> buffer);
  void Trace(int tag, const std::string& line) const;
  // Counts `s` among the sockets moving a block this second and returns
  // the size of its step: the turn budget shared by the movers of this
  // second or the last, whichever are more.
  int64_t CountBlockStep(RWinSocket* s);

  bool initialised = false;
  platform::EventLoop* loop = nullptr;
  platform::WindowHandle window = platform::kNoWindow;
  platform::TimerId tick_timer = 0;
  std::string description;
  uint32_t max_sockets = 0;

  RWinSocket* head = nullptr;
  RWinSocket* tick_cursor = nullptr;  // next object the tick visits
  int live = 0;
  uint32_t next_id = 1;
  std::unordered_map<platform::SocketHandle, RWinSocket*> by_handle;

  std::deque<Deferred> deferred;
  std::deque<Parked> parked;
  std::vector<std::unique_ptr<char[]>> lookup_pool;

  bool global_limit_on = false;
  int64_t global_limit = 0;
  int64_t global_budget = 0;
  int64_t bytes_this_second = 0;
  int64_t history[8] = {};
  int history_index = 0;

  uint64_t second = 1;  // counts the ticks; a socket's mover_second_ of 0 is never
  int movers_this_second = 0;
  int movers_last_second = 0;

  RWinSocket::TraceSink trace_sink;
  bool trace_on = false;

 private:
  void DispatchReadiness(platform::WParam wparam, platform::LParam lparam);
};

}  // namespace tovrik
