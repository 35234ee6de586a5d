/*
 * Runs listen attempts on the main loop. Start posts the first attempt, and each failure arms a
 * one-second timer for the next until the deadline passes. Finish then hands the last status to
 * the callback. The shared alive_ flag lets the posted task notice that its builder was destroyed.
 */
#include "server/listener_builder.h"

#include "platform/clock.h"

namespace tovrik {

ListenerBuilder::ListenerBuilder(platform::WindowHandle notify_window, uint32_t notify_message,
                                 std::string address, uint16_t port, bool reuse, Done done)
    : window_(notify_window),
      message_(notify_message),
      address_(std::move(address)),
      port_(port),
      reuse_(reuse),
      done_(std::move(done)),
      alive_(std::make_shared<bool>(true)) {}

ListenerBuilder::~ListenerBuilder() {
  *alive_ = false;
  // The loop may already be gone during shutdown; otherwise the pending retry is killed so its
  // callback never reaches a destroyed builder.
  if (retry_timer_ && platform::EventLoop::Main())
    platform::EventLoop::Main()->KillTimer(retry_timer_);
}

void ListenerBuilder::Start() {
  deadline_ms_ = platform::ProcessClock().MonotonicMs() + kBudgetMs;
  // The first attempt runs in a later turn so the caller never sees its
  // callback from inside Start().
  std::weak_ptr<bool> alive = alive_;
  platform::EventLoop::Main()->PostTask([this, alive] {
    if (auto a = alive.lock(); a && *a) Attempt();
  });
}

void ListenerBuilder::Attempt() {
  if (retry_timer_) {
    platform::EventLoop::Main()->KillTimer(retry_timer_);
    retry_timer_ = 0;
  }
  auto socket = std::make_unique<RWinSocket>(window_, message_, RWinSocket::kKindTcp, 0);
  if (!RWinSocket::Initialised()) {
    Finish(nullptr, WS_NoSockLib);
    return;
  }
  last_status_ = socket->Listen(port_, reuse_, address_.empty() ? nullptr : address_.c_str());
  if (last_status_ == WS_OK) {
    Finish(std::move(socket), WS_OK);
    return;
  }
  socket.reset();
  // Started at 0, the deadline is 7000: a failure at 6000 retries at about 7000, and a failure
  // there gives up.
  if (platform::ProcessClock().MonotonicMs() + kRetryMs > deadline_ms_) {
    Finish(nullptr, last_status_);
    return;
  }
  retry_timer_ = platform::EventLoop::Main()->SetTimer(kRetryMs, [this] { Attempt(); });
}

void ListenerBuilder::Finish(std::unique_ptr<RWinSocket> socket, int status) {
  // done_ is moved out and nulled first, so the result arrives only once and no member is touched
  // after the callback.
  Done done = std::move(done_);
  done_ = nullptr;
  if (done) done(std::move(socket), status);  // may destroy this builder
}

}  // namespace tovrik
