// Commands answered without further work, the greeting and the sign-off.
#include "server/server_state.h"
#include "session/command_table.h"
#include "session/rftps_com_interp.h"

namespace tovrik {

namespace {
constexpr const char* kBanner = "Tovrik FTP-Server v2.5n for WinSock ready...";
}  // namespace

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

void RFTPSComInterp::SendGreeting() {
  // Sign-on message lines join the banner once message files are served.
  char line[600];
  std::snprintf(line, sizeof line, "220%c%s", ' ', kBanner);
  SendReply(line);
}

void RFTPSComInterp::SendSignoff() {
  Reply(1100);
}

}  // namespace tovrik
