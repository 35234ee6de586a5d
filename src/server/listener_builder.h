// Creates a listening socket, retrying once a second for up to seven seconds
// when the address or port is not available yet. The retries wait on a timer
// of the main loop, so the loop keeps serving everyone else meanwhile.
//
// Main thread only. The result arrives through the callback, never from
// inside Start(); destroying the builder cancels it silently.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/event_loop.h"
#include "socket/rwin_socket.h"

namespace tovrik {

class ListenerBuilder {
 public:
  static constexpr int64_t kBudgetMs = 7000;
  static constexpr int64_t kRetryMs = 1000;

  // Called with the listening socket (nullptr on failure) and the last status.
  using Done = std::function<void(std::unique_ptr<RWinSocket> socket, int status)>;

  ListenerBuilder(platform::WindowHandle notify_window, uint32_t notify_message,
                  std::string address, uint16_t port, bool reuse, Done done);
  ~ListenerBuilder();
  ListenerBuilder(const ListenerBuilder&) = delete;
  ListenerBuilder& operator=(const ListenerBuilder&) = delete;

  void Start();
  const std::string& address() const { return address_; }

 private:
  void Attempt();
  void Finish(std::unique_ptr<RWinSocket> socket, int status);

  platform::WindowHandle window_;
  uint32_t message_;
  std::string address_;
  uint16_t port_;
  bool reuse_;
  Done done_;
  int64_t deadline_ms_ = 0;
  platform::TimerId retry_timer_ = 0;
  int last_status_ = WS_Error;
  std::shared_ptr<bool> alive_;
};

}  // namespace tovrik
