// Data connections: PORT, PASV, the active open, the accept of a passive
// connection, and the end of a data connection.
#include <cstdio>

#include "config/global_settings.h"
#include "log/log_message.h"
#include "log/text_ids.h"
#include "platform/files/file_info.h"
#include "server/rftps_manager.h"
#include "server/server_state.h"
#include "session/rftps_com_interp.h"
#include "session/socket_options.h"
#include "util/dotted_address.h"
#include "util/ip_address.h"

namespace tovrik {

void RFTPSComInterp::CmdPort(std::string_view line) {
  // After EPSV ALL the client has promised to use EPSV only, so PORT is refused.
  if (channel_.epsv_only()) return Reply(kReplyNotAfterEpsvAll, "PORT");
  // PORT names IPv4 addresses only; over IPv6 the client uses EPRT.
  if (LooksLikeIpv6(connection_.local_ip)) return Reply(kReplyPortUseEprt);
  // With bounce blocking on, a target address other than the client's own yields kBounce.
  switch (channel_.SetActiveTarget(line, connection_.client_ip,
                                   ProcessGlobalSettings().block_ftp_bounce_attack)) {
    case DataChannel::PortResult::kSyntax:
      return Reply(kReplyPortSyntaxError);
    case DataChannel::PortResult::kBounce:
      return Reply(kReplyPortAddressNotClient);
    case DataChannel::PortResult::kOk:
      return Reply(kReplyPortOkay);
  }
}

// The address PASV announces: the IP home's alternative address, else the
// configured PassiveAddress, else the control connection's own.
std::string RFTPSComInterp::PassiveAnnouncedAddress() const {
  // The first IP home whose address equals this connection's local address and that has an
  // alternative address wins.
  if (RFTPSManager* server = RFTPSManager::Instance())
    for (const RIPHomeStr& home : server->ip_homes())
      if (home.address == connection_.local_ip && !home.alt_address.empty())
        return home.alt_address;
  const std::string& configured = ProcessGlobalSettings().passive_address;
  // The configured address is used only if it parses as a dotted address.
  if (ParseDottedAddress(configured)) return configured;
  return control_->GetLocalIP();
}

void RFTPSComInterp::CmdPasv(std::string_view) {
  if (channel_.epsv_only()) return Reply(kReplyNotAfterEpsvAll, "PASV");
  // PASV answers with an IPv4 address; over IPv6 the client uses EPSV.
  if (LooksLikeIpv6(connection_.local_ip)) return Reply(kReplyPasvUseEpsv);
  channel_.set_passive_mode(false);
  const std::string announced = PassiveAnnouncedAddress();
  int a[4];
  // PASV's reply needs four decimal numbers; an announced address that does not scan as a dotted
  // quad gets "not understood".
  if (std::sscanf(announced.c_str(), "%d.%d.%d.%d", &a[0], &a[1], &a[2], &a[3]) != 4)
    return Reply(kReplyCommandNotUnderstood, "PASV");
  uint16_t port = OpenPassiveListener();
  if (port == 0) return Reply(kReplyCommandNotUnderstood, "PASV");
  // The port goes out as its high and low byte: port 50000 becomes 195,80, since 195*256+80 =
  // 50000.
  Reply(kReplyPasvEntering, a[0], a[1], a[2], a[3], port / 256, port % 256);
}

// Opens the active data connection and passes its code through; if the channel had to give up its
// source port and bind any port, the fallback is logged.
int RFTPSComInterp::OpenActiveData() {
  bool used_any_port = false;
  int rc = channel_.OpenActive(control_->GetLocalIP(), &used_any_port);
  if (used_any_port) {
    char text[128];
    std::snprintf(text, sizeof text,
                  "(%06u) Source port %u refused for the data connection, using any port",
                  connection_.number, static_cast<unsigned>(channel_.source_port()));
    LogSession(LOG_DIRTY, text);
  }
  return rc;
}

// Send and receive completions are acted on only while the channel is in the matching transfer
// state; any other operation is ignored.
void RFTPSComInterp::OnDataSocket(int operation, int status) {
  if (status == WS_TlsFailed && channel_.data()) LogTlsFailure(*channel_.data());
  switch (operation) {
    case WS_OP_RECEIVE:
      if (channel_.state() == DataState::kReceivingFile) OnUploadBlockReceived(status);
      break;
    case WS_OP_SEND:
      if (channel_.state() == DataState::kSendingFile)
        OnDownloadBlockSent(status);
      else if (channel_.state() == DataState::kSendingList)
        OnListingLineSent(status);
      break;
    case WS_OP_CONNECT:
      OnDataConnected(status);
      break;
    case WS_OP_CLOSE:
      OnDataClosed(status);
      break;
    default:
      break;
  }
}

// Used both when an active connect completes and when a passive connection arrives; in passive
// mode AcceptPassive may change the status or end the handling, and only here is the opening reply
// sent.
void RFTPSComInterp::OnDataConnected(int status) {
  if (!channel_.awaiting()) return;
  if (channel_.passive_mode()) {
    if (!channel_.AcceptPassive(&status, connection_.client_ip,
                                ProcessGlobalSettings().block_ftp_bounce_attack))
      return;
    if (status == WS_OK) SendOpeningReply();
  }
  channel_.ArmTransferTimeouts(Server().packet_timeout);
  transfer_.ResetCounts();
  if (status == WS_OK) ApplyDataSocketOptions(*channel_.data());
  // Socket options and data protection are applied only to a good connection, and a protection
  // failure becomes the status the state switch acts on.
  if (status == WS_OK) status = ProtectDataConnection();
  switch (channel_.state()) {
    case DataState::kAwaitSend:
      if (status != WS_OK) return EndSend(true, true, kReplyRetrCannotOpenData, false);
      channel_.set_state(DataState::kSendingFile);
      // The first download block is started by calling the send-complete handler directly with
      // WS_OK.
      OnDownloadBlockSent(WS_OK);
      break;
    case DataState::kAwaitList:
      if (status != WS_OK) return EndSend(true, false, kReplyListAborted, false);
      channel_.set_state(DataState::kSendingList);
      OnListingLineSent(WS_OK);
      break;
    default:  // kAwaitReceive
      if (status == WS_OK) {
        channel_.set_state(DataState::kReceivingFile);
        // An upload whose first receive does not move data is handled as a failed open.
        if (ReceiveUploadBlock() != Transfer::Step::kMoved) status = WS_Error;
      }
      if (status != WS_OK) EndUpload(true, kReplyStorCannotOpenData, false);
      break;
  }
}

// The reply is chosen by the awaited transfer; a download announces the file size, or 0 if the
// file info cannot be read.
void RFTPSComInterp::SendOpeningReply() {
  if (channel_.state() == DataState::kAwaitReceive) {
    Reply(kReplyStorOpening, TransferTypeName(), TransferFileName());
  } else if (channel_.state() == DataState::kAwaitList) {
    Reply(listing_opening_reply_);
  } else {
    platform::FileInfo info;
    int64_t size = 0;
    if (platform::GetFileInfo(transfer_.path(), &info) == platform::FileStatus::kOk)
      size = static_cast<int64_t>(info.size);
    Reply(kReplyRetrOpening, TransferTypeName(), TransferFileName(), size);
  }
}

// A soft close while receiving is the normal end of an upload. Any other close ends the transfer
// as failed, quietly when a passive connection was still awaited. The flush at the end lets a
// closing session disconnect its control connection.
void RFTPSComInterp::OnDataClosed(int status) {
  bool quiet = channel_.passive_mode() && channel_.awaiting();
  bool receiving =
      channel_.state() == DataState::kReceivingFile || channel_.state() == DataState::kAwaitReceive;
  if (receiving && status == WS_SoftClose)
    EndUpload(false, kReplyStorComplete, quiet);
  else
    EndTransferAsFailed(quiet);
  channel_.DropAll();
  transfer_.ReleaseBuffer();
  transfer_.CloseFile();
  channel_.set_passive_mode(false);
  channel_.set_state(DataState::kDataIdle);
  FlushReplies();
}

}  // namespace tovrik
