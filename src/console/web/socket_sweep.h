// Finds the connections a listening port has accepted, to end them: all of
// them when the console stops, or one after a refusal. A socket of this
// process whose local end is the port and that has a peer is shut down, so
// the thread serving it returns at once instead of waiting out its
// keep-alive or read time-out.
//
// Any thread.
#pragma once

#include <cstdint>

namespace tovrik {

// Shuts down (both directions) every connected socket of this process with
// local port `port`; with a `peer_port`, only the one from that peer port.
// Returns how many.
int ShutdownConnectionsOnPort(uint16_t port, uint16_t peer_port = 0);

}  // namespace tovrik
