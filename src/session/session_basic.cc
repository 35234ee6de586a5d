// Commands answered without further work, the greeting and the sign-off.
#include "log/text_ids.h"
#include "server/server_state.h"
#include "session/command_table.h"
#include "session/rftps_com_interp.h"

namespace tovrik {

void RFTPSComInterp::CmdNoop(std::string_view) {
  Reply(kReplyCommandOkay);
}
void RFTPSComInterp::CmdOpen(std::string_view) {
  Reply(kReplyOpenOkay);
}
// ACCT and SMNT are answered as superfluous and change no session state.
void RFTPSComInterp::CmdAcct(std::string_view) {
  Reply(kReplyAcctSuperfluous);
}
void RFTPSComInterp::CmdSmnt(std::string_view) {
  Reply(kReplySmntSuperfluous);
}
void RFTPSComInterp::CmdNotImplemented(std::string_view) {
  Reply(kReplyCommandNotImplemented);
}

// The sign-off is queued first, and CloseSession flushes the queue, so it goes out before the
// disconnect.
void RFTPSComInterp::CmdQuit(std::string_view) {
  SendSignoff();
  CloseSession();
}

}  // namespace tovrik
