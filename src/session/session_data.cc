// Data connections: PORT, PASV, the active open, the accept of a passive
// connection, and the end of a data connection.
#include <cstdio>

#include "config/global_settings.h"
#include "log/log_message.h"
#include "server/rftps_manager.h"
#include "server/server_state.h"
#include "server/session_registry.h"
#include "session/rftps_com_interp.h"

namespace tovrik {

std::unique_ptr<RWinSocket> RFTPSComInterp::NewDataSocket() const {
  auto socket = std::make_unique<RWinSocket>(main_window_, RFTPSManager::kMsgSessionSocket,
                                             RWinSocket::kKindTcp, 0);
  SessionRegistry::Get().RegisterSocket(socket->id(), const_cast<RFTPSComInterp*>(this));
  return socket;
}

void RFTPSComInterp::DropSocket(std::unique_ptr<RWinSocket>& socket) {
  if (!socket) return;
  SessionRegistry::Get().UnregisterSocket(socket->id());
  socket.reset();
}

void RFTPSComInterp::CmdPort(std::string_view line) {
  int h[4], p[2];
  std::string text(line);
  int n =
      std::sscanf(text.c_str(), "%*5s %d,%d,%d,%d,%d,%d", &h[0], &h[1], &h[2], &h[3], &p[0], &p[1]);
  bool valid = n == 6;
  for (int v : {h[0], h[1], h[2], h[3], p[0], p[1]})
    if (valid && (v < 0 || v > 255)) valid = false;
  if (!valid) {
    Reply(1016);
    return;
  }
  DropSocket(passive_);
  passive_mode_ = false;
  uint16_t old_port = data_port_;
  data_port_ = static_cast<uint16_t>(p[0] * 256 + p[1]);
  char address[16];
  std::snprintf(address, sizeof address, "%d.%d.%d.%d", h[0], h[1], h[2], h[3]);
  data_address_ = address;
  if (ProcessGlobalSettings().block_ftp_bounce_attack && data_address_ != client_ip_) {
    data_address_ = client_ip_;
    data_port_ = old_port;
    Reply(1165);
    return;
  }
  Reply(1017);
}

void RFTPSComInterp::CmdPasv(std::string_view) {
  passive_mode_ = false;
  std::string local = control_->GetLocalIP();
  std::string announced = local;
  if (RFTPSManager* server = RFTPSManager::Instance())
    for (const RIPHomeStr& home : server->ip_homes())
      if (home.address_value == host_ip_ && !home.alt_address.empty()) announced = home.alt_address;
  int a[4];
  if (std::sscanf(announced.c_str(), "%d.%d.%d.%d", &a[0], &a[1], &a[2], &a[3]) != 4) {
    Reply(1002, "PASV");
    return;
  }
  if (passive_) OnDataClosed(WS_Error);
  passive_ = NewDataSocket();
  if (passive_->Listen(0, false, local.c_str()) != WS_OK) {
    DropSocket(passive_);
    Reply(1002, "PASV");
    return;
  }
  uint16_t port = passive_->GetLocalPort();
  Reply(1018, a[0], a[1], a[2], a[3], port / 256, port % 256);
  passive_mode_ = true;
}

// A data connection that never comes gives up after the packet time-out: a
// passive socket stops listening (its accept notification fails the
// transfer), an active connect times out.
void RFTPSComInterp::ArmDataConnectTimeout() {
  const int seconds = Server().packet_timeout;
  if (passive_mode_ && passive_) {
    passive_->SetTimeOut(seconds, 0, 0, 0, 0, true);
    passive_->ResetTimeOut();
  } else if (data_) {
    data_->SetTimeOut(0, seconds, 0, 0, 0, true);
  }
}

int RFTPSComInterp::OpenActiveData() {
  DropSocket(data_);
  data_ = NewDataSocket();
  data_->SetLocalSpeedLimit(speed_limit_);
  std::string local = control_->GetLocalIP();
  int rc = data_->CallHost(data_address_.c_str(), data_port_, local_data_port_, local.c_str());
  if (rc == WS_PortUsed || rc == WS_NoListen || rc == WS_Error) {
    // The fixed source port may be refused (below 1024 without the
    // privilege, or still in use): any source port will do.
    char text[128];
    std::snprintf(text, sizeof text,
                  "(%06u) Source port %u refused for the data connection, using any port", number_,
                  static_cast<unsigned>(local_data_port_));
    LogSession(LOG_DIRTY, text);
    DropSocket(data_);
    data_ = NewDataSocket();
    data_->SetLocalSpeedLimit(speed_limit_);
    rc = data_->CallHost(data_address_.c_str(), data_port_, 0, local.c_str());
  }
  if (rc != WS_OK) DropSocket(data_);
  return rc;
}

void RFTPSComInterp::OnDataSocket(int operation, int status) {
  switch (operation) {
    case WS_OP_RECEIVE:
      if (data_state_ == DataState::kReceivingFile) OnUploadBlockReceived(status);
      break;
    case WS_OP_SEND:
      if (data_state_ == DataState::kSendingFile)
        OnDownloadBlockSent(status);
      else if (data_state_ == DataState::kSendingList)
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

void RFTPSComInterp::OnDataConnected(int status) {
  if (data_state_ != DataState::kAwaitSend && data_state_ != DataState::kAwaitReceive &&
      data_state_ != DataState::kAwaitList)
    return;
  if (passive_mode_) {
    DropSocket(data_);
    data_ = NewDataSocket();
    if (status == WS_OK) status = data_->AcceptHost(*passive_);
    if (status == WS_NoCaller) {
      DropSocket(data_);
      return;
    }
    // Bounce protection also guards passive mode: only the control
    // connection's client may connect.
    if (status == WS_OK && ProcessGlobalSettings().block_ftp_bounce_attack &&
        data_->GetPeerIP() != client_ip_) {
      DropSocket(data_);
      return;
    }
    data_->SetLocalSpeedLimit(speed_limit_);
    DropSocket(passive_);
    passive_mode_ = false;
    if (status == WS_OK) SendOpeningReply();
  }
  if (data_) data_->SetTimeOut(0, 0, Server().packet_timeout, Server().packet_timeout, 0, true);
  transfer_bytes_ = buffered_ = 0;
  if (status == WS_OK) ApplySocketOptions(*data_);
  switch (data_state_) {
    case DataState::kAwaitSend:
      if (status != WS_OK) return EndSend(true, true, 1033, false);
      data_state_ = DataState::kSendingFile;
      OnDownloadBlockSent(WS_OK);
      break;
    case DataState::kAwaitList:
      if (status != WS_OK) return EndSend(true, false, 1036, false);
      data_state_ = DataState::kSendingList;
      if (data_->InitSendLine(500) != WS_OK) EndSend(true, false, 1036, false);
      break;
    default:  // kAwaitReceive
      if (status == WS_OK) {
        data_state_ = DataState::kReceivingFile;
        status = data_->ReceiveBlock(buffer_.get(), kTransferBufferSize, &buffered_);
      }
      if (status != WS_OK) EndUpload(true, 1057, false);
      break;
  }
}

void RFTPSComInterp::SendOpeningReply() {
  const char* mode = ascii_type_ ? "ASCII" : "BINARY";
  if (data_state_ == DataState::kAwaitReceive) {
    Reply(1055, mode, TransferFileName());
  } else if (data_state_ == DataState::kAwaitList) {
    Reply(1041);
  } else {
    platform::FileInfo info;
    int64_t size = 0;
    if (platform::GetFileInfo(transfer_path_, &info) == platform::FileStatus::kOk)
      size = static_cast<int64_t>(info.size);
    Reply(1031, mode, TransferFileName(), size);
  }
}

void RFTPSComInterp::OnDataClosed(int status) {
  bool quiet = passive_mode_ &&
               (data_state_ == DataState::kAwaitSend || data_state_ == DataState::kAwaitReceive ||
                data_state_ == DataState::kAwaitList);
  bool receiving =
      data_state_ == DataState::kReceivingFile || data_state_ == DataState::kAwaitReceive;
  if (receiving && status == WS_SoftClose)
    EndUpload(false, 1059, quiet);
  else
    EndTransferAsFailed(quiet);
  DropSocket(data_);
  DropSocket(passive_);
  buffer_.reset();
  CloseTransferFile();
  passive_mode_ = false;
  data_state_ = DataState::kDataIdle;
  FlushReplies();
}

}  // namespace tovrik
