#include "session/socket_options.h"

#include "server/server_state.h"
#include "socket/rwin_socket.h"

namespace tovrik {

void ApplyServerSocketOptions(RWinSocket& socket) {
  const SocketOptions& o = Server().socket_options;
  const int values[] = {o.inline_oob, o.keep_alive, o.no_nagle, o.send_buffer, o.receive_buffer};
  const int options[] = {platform::kOptOobInline, platform::kOptKeepAlive, platform::kOptNoDelay,
                         platform::kOptSendBuffer, platform::kOptReceiveBuffer};
  for (size_t i = 0; i < 5; ++i)
    if (values[i] != -1) socket.SetSocketOption(options[i], values[i]);
}

}  // namespace tovrik
