// Finds the connections a listening port has accepted, to end them when the
// console stops: every socket of this process whose local end is `port` and
// that has a peer is shut down, so the threads serving them return at once
// instead of waiting out their keep-alive or read time-outs.
//
// Any thread.
#pragma once

#include <cstdint>

namespace tovrik {

// Shuts down (both directions) every connected socket of this process with
// local port `port`. Returns how many.
int ShutdownConnectionsOnPort(uint16_t port);

}  // namespace tovrik
