// Builds the session for an accepted control connection; the server object
// calls this for every connection it admits to a session.
#pragma once

#include <memory>

#include "platform/event_loop.h"
#include "server/server_session.h"
#include "socket/rwin_socket.h"

namespace tovrik {

std::unique_ptr<ServerSession> MakeSession(std::unique_ptr<RWinSocket> control,
                                           platform::WindowHandle main_window);

}  // namespace tovrik
