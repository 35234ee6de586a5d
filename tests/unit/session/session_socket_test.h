// The socket-layer bench for the session's parts. The layer's throughput
// window (the last eight ticks' byte counts) is process-wide and the message
// variables read it, so every test leaves it empty again.
#pragma once

#include "socket/rwin_socket.h"
#include "socket/socket_fixture.h"

namespace tovrik::testing {

// One tick takes in the bytes of the running second, eight more overwrite
// every slot with nothing.
inline void ClearThroughputWindow() {
  for (int i = 0; i < 9; ++i) RWinSocket::Tick();
}

class SessionSocketTest : public SocketTest {
 protected:
  ~SessionSocketTest() override { ClearThroughputWindow(); }
};

}  // namespace tovrik::testing
