// The features other components provide that the log settings switch: the
// socket layer's trace, the look-up of client host names and the forwarding
// of client-check plugins' own texts. Each is on when its category (dirty
// details, IP names, client-check messages) is on for the screen or the file.
//
// The log only decides; the application wires the switches to the owners
// when it creates the logger. Main thread only.
#pragma once

#include <functional>

#include "log/log_settings.h"

namespace tovrik {

struct LogFeatures {
  bool socket_trace = false;
  bool host_name_lookup = false;
  bool client_check_messages = false;

  bool operator==(const LogFeatures&) const = default;
};

// What LoadLogSettings switches; an unset switch is skipped.
struct LogFeatureSwitches {
  std::function<void(bool on)> socket_trace;           // e.g. SwitchSocketTrace
  std::function<void(bool on)> host_name_lookup;       // admission and login
  std::function<void(bool on)> client_check_messages;  // client-check plugins
  // Run after the log setup has been saved: the account store re-reads its
  // lists (the no-log address list lives among the log keys).
  std::function<void()> account_lists_changed;
};

LogFeatures FeaturesOf(const LogSettings& settings);

// Points the socket layer's trace at LogMessage as type 22 (dirty details)
// and switches it on or off.
void SwitchSocketTrace(bool on);

}  // namespace tovrik
