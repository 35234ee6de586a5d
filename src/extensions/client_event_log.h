// The log lines (type 23) that describe one call of a client-check plugin:
// what it was asked and what it answered. Passwords (events 3, 27 and 34)
// are shown as "******".
//
// Pure functions that build the lines; the caller logs them. Any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tovrik/client_event.h"

namespace tovrik {

// The event's name ("TVRK_Password"), or "Unknown".
std::string_view ClientEventName(uint32_t event);

// The lines before the call: the event and plugin, the address, flag and
// user, and the argument texts the event carries.
std::vector<std::string> ClientEventCallLines(const TovrikClientEvent& event,
                                              std::string_view plugin_name);
// The lines after the call, `handled` being the plugin's verdict.
std::vector<std::string> ClientEventResultLines(const TovrikClientEvent& event, bool handled);

}  // namespace tovrik
