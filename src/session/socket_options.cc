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

void ApplyDataSocketOptions(RWinSocket& socket) {
  ApplyServerSocketOptions(socket);
  // A download waits until the unsent part of its socket buffer is below
  // the mark before the next block goes in: the kernel still sizes the
  // window to the path, but the data queued behind it stays small, so a
  // block is sent while it is still in the processor's cache and many
  // downloads share the machine's memory bandwidth evenly.
  const int lowat = Server().socket_options.not_sent_lowat;
  if (lowat > 0) socket.SetSocketOption(platform::kOptNotSentLowat, lowat);
}

}  // namespace tovrik
