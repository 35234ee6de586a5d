// Termination signals (SIGTERM, SIGINT) and the hang-up signal delivered as a callback on the main
// loop instead of in signal context. SIGPIPE and SIGXFSZ are ignored process-wide.
#pragma once

#include <functional>

#include "platform/event_loop.h"

namespace tovrik::platform {

// REQUIRES: called once, from the main thread, before other threads start.
bool WatchTerminationSignals(EventLoop* loop, std::function<void()> on_signal);

// SIGHUP (the service manager's reload) delivered the same way.
// REQUIRES: as WatchTerminationSignals.
bool WatchHangupSignal(EventLoop* loop, std::function<void()> on_signal);

}  // namespace tovrik::platform
