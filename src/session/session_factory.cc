#include "session/session_factory.h"

#include "session/rftps_com_interp.h"

namespace tovrik {

std::unique_ptr<ServerSession> MakeSession(std::unique_ptr<RWinSocket> control,
                                           platform::WindowHandle main_window) {
  return std::make_unique<RFTPSComInterp>(std::move(control), main_window);
}

}  // namespace tovrik
