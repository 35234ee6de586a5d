/*
 * Ties the server to a service manager through the notifier. The constructor hooks the
 * listeners_settled callback and, when a watchdog interval is set, a main-loop timer that feeds
 * it. The destructor removes both, so neither the server nor the loop calls into a destroyed link.
 */
#include "app/service_link.h"

#include "log/log_message.h"
#include "log/string_table.h"
#include "log/text_ids.h"
#include "server/server_state.h"

namespace tovrik {

ServiceLink::ServiceLink(RTovrikApp& app, platform::ServiceNotifier notifier)
    : app_(app), notifier_(std::move(notifier)) {
  Server().listeners_settled = [this](size_t listening) { OnListenersSettled(listening); };
  if (const int64_t interval = notifier_.watchdog_interval_ms(); interval > 0) {
    // Fed from a timer of the main loop: a loop that hangs stops feeding it.
    watchdog_timer_ = app_.loop().SetTimer(interval, [this] { notifier_.Notify("WATCHDOG=1"); });
  }
}

ServiceLink::~ServiceLink() {
  Server().listeners_settled = nullptr;
  if (watchdog_timer_ != 0) app_.loop().KillTimer(watchdog_timer_);
}

void ServiceLink::OnListenersSettled(size_t listening) {
  // READY is sent at most once, and an inactive notifier skips everything below, so a server
  // started by hand never exits here.
  if (ready_sent_ || !notifier_.active()) return;
  if (listening > 0) {
    ready_sent_ = true;
    notifier_.Notify("READY=1\nSTATUS=listening");
    return;
  }
  // Leave the manager's callback before the server object goes away.
  LogMessage(LOG_SYSTEM, "No listener could be opened; exiting for the service manager");
  notifier_.Notify("STATUS=no listener could be opened");
  // The exit runs as a posted task, after this callback has returned.
  app_.loop().PostTask([this] {
    OnStopping();
    // STOPPING=1 is sent before the exit sequence starts.
    app_.Exit(kNoListenerExitCode);
  });
}

void ServiceLink::OnHangup() {
  LogMessage(LOG_SYSTEM, std::string(LoadString(kLogReloadingSettings)) + " (SIGHUP)");
  app_.ReloadAllSettings();
}

void ServiceLink::OnStopping() {
  notifier_.Notify("STOPPING=1");
}

}  // namespace tovrik
