// Commands answered without further work, the greeting and the sign-off.
#include "server/server_state.h"
#include "session/command_table.h"
#include "session/rftps_com_interp.h"

namespace tovrik {

void RFTPSComInterp::CmdNoop(std::string_view) {
  Reply(1000);
}
void RFTPSComInterp::CmdOpen(std::string_view) {
  Reply(1155);
}
void RFTPSComInterp::CmdAcct(std::string_view) {
  Reply(1008);
}
void RFTPSComInterp::CmdSmnt(std::string_view) {
  Reply(1013);
}
void RFTPSComInterp::CmdNotImplemented(std::string_view) {
  Reply(1108);
}

void RFTPSComInterp::CmdQuit(std::string_view) {
  SendSignoff();
  CloseSession();
}

}  // namespace tovrik
