// The link to a service manager (systemd, Type=notify): READY=1 once the
// listeners are up, WATCHDOG=1 from a timer of the main loop, STOPPING=1 on
// the way out, and SIGHUP as a reload (ReloadAllSettings, logged).
//
// When the process runs under a service manager and no listener came up
// after the retries, the server exits with kNoListenerExitCode instead of
// running without listening, so that the manager sees the failure. Run by
// hand (no NOTIFY_SOCKET) nothing of this changes how the server behaves,
// apart from SIGHUP reloading.
//
// Main thread; lives in RunTovrik around the main loop.
#pragma once

#include "app/tovrik_app.h"
#include "platform/service_notify.h"

namespace tovrik {

class ServiceLink {
 public:
  static constexpr int kNoListenerExitCode = 3;

  ServiceLink(RTovrikApp& app, platform::ServiceNotifier notifier);
  ~ServiceLink();
  ServiceLink(const ServiceLink&) = delete;
  ServiceLink& operator=(const ServiceLink&) = delete;

  // Called when the listeners have settled (ServerState::listeners_settled).
  void OnListenersSettled(size_t listening);
  // Called on SIGHUP.
  void OnHangup();
  // Called before the exit sequence.
  void OnStopping();

 private:
  RTovrikApp& app_;
  platform::ServiceNotifier notifier_;
  platform::TimerId watchdog_timer_ = 0;
  bool ready_sent_ = false;
};

}  // namespace tovrik
