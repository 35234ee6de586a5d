// FTP over TLS: AUTH, PBSZ, PROT and CCC, the protection of data
// connections, and what an account that requires TLS may do without it.
#include "config/global_settings.h"
#include "log/log_message.h"
#include "log/text_ids.h"
#include "session/command_table.h"
#include "session/rftps_com_interp.h"
#include "session/tls_commands.h"
#include "socket/tls_context.h"
#include "socket/tls_stream.h"
#include "util/ascii_case.h"

namespace tovrik {

TlsCommandState RFTPSComInterp::TlsState() const {
  return {TlsContext::Current() != nullptr, control_->TlsActive(), tls_.pbsz_given};
}

void RFTPSComInterp::CmdAuth(std::string_view line) {
  const std::string_view mechanism = CommandArgument(line, 4);
  const AuthDecision d = DecideAuth(mechanism, TlsState());
  if (!d.start_tls) return Reply(d.reply, std::string(mechanism.substr(0, 20)));
  // The handshake starts the moment the 234 reply has left (FlushReplies):
  // whatever the client sends after it is TLS.
  tls_.start_after_reply = TlsContext::Current();
  Reply(d.reply, UpperCase(mechanism));
}

void RFTPSComInterp::CmdPbsz(std::string_view line) {
  const PbszDecision d = DecidePbsz(CommandArgument(line, 4), TlsState());
  if (d.accepted) tls_.pbsz_given = true;
  Reply(d.reply);
}

void RFTPSComInterp::CmdProt(std::string_view line) {
  const std::string level(CommandArgument(line, 4).substr(0, 20));
  const ProtDecision d = DecideProt(level, TlsState());
  if (d.protection != DataProtection::kUnchanged)
    tls_.private_data = d.protection == DataProtection::kPrivate;
  if (d.reply == kReplyProtOkay)
    Reply(d.reply, tls_.private_data ? "Private" : "Clear");
  else
    Reply(d.reply, level);
}

void RFTPSComInterp::CmdCcc(std::string_view) {
  Reply(kReplyCccRefused);
}

// After the 234 reply went into the control socket: TLS starts right
// behind it.
void RFTPSComInterp::StartControlTlsIfDue() {
  if (!tls_.start_after_reply || replies_.size() != 0) return;
  control_->StartTlsAfterSend(std::move(tls_.start_after_reply));
  tls_.start_after_reply.reset();
}

bool RFTPSComInterp::RefusedUnprotectedData(std::string_view line) {
  if (!tls_.required || tls_.private_data || !OpensDataConnection(line)) return false;
  Reply(kReplyDataNeedsProtP);
  return true;
}

bool RFTPSComInterp::AccountRequiresTls() const {
  AccountQuery q;
  Query(q, TVRK_TlsRequired, 0);
  return q.Result != 0 && q.Aux[0] != '\0';
}

int RFTPSComInterp::ProtectDataConnection() {
  RWinSocket* data = channel_.data();
  if (!tls_.private_data || data == nullptr) return WS_OK;
  if (!control_->TlsActive()) return WS_Error;
  return data->StartTls(control_->tls()->context(), control_.get(),
                        ProcessGlobalSettings().tls_session_reuse);
}

void RFTPSComInterp::LogTlsFailure(const RWinSocket& socket) {
  if (tls_.failure_logged_socket == socket.id()) return;
  tls_.failure_logged_socket = socket.id();
  LogSession(LOG_SECURITY, FormatString(kLogTlsHandshakeFailed, connection_.number,
                                        connection_.client_ip, socket.TlsFailure()));
}

}  // namespace tovrik
