// The end of a transfer: log line with rate and reason, counters, ratio and
// quota, hook events and the closing reply.
#include <cctype>
#include <cstdio>

#include "config/global_settings.h"
#include "config/ini_text.h"
#include "log/log_message.h"
#include "platform/clock.h"
#include "platform/files/file_info.h"
#include "platform/files/file_ops.h"
#include "server/server_state.h"
#include "session/recent_uploads.h"
#include "session/rftps_com_interp.h"
#include "session/transfer_text.h"

namespace tovrik {

std::string RFTPSComInterp::TransferFailureText(bool upload, int reply, int* sub_code) const {
  SockStatus st;
  int last = WS_NotCon;
  bool pending = false;
  if (data_) {
    data_->GetSockStatus(&st);
    last = upload ? st.receive_status : st.send_status;
    pending = upload ? st.receiving : st.sending;
  }
  TransferFailure f = ChooseTransferFailure({killed_by_server_, upload && reply == 1060,
                                             !upload && reply == 1150, upload && reply == 1135,
                                             reply == 1057 || reply == 1033, pending, last});
  if (!control_->IsOpen()) f = {2057, 7};
  *sub_code = f.sub_code;
  return LoadString(f.text_id);
}

void RFTPSComInterp::FillHookTransfer(int64_t elapsed_ms, int64_t bytes) {
  hooks_.SetTransfer(static_cast<int32_t>(elapsed_ms), static_cast<uint64_t>(bytes));
  hooks_.SetAux(transfer_path_);
  hooks_.SetAux2(ascii_type_ ? "ASCII" : "BINARY");
}

void RFTPSComInterp::EndUpload(bool failed, int reply, bool quiet) {
  int sub_code = 0;
  std::string reason = failed ? TransferFailureText(true, reply, &sub_code) : "";
  transfer_bytes_ += buffered_;
  buffered_ = 0;
  buffer_.reset();
  DropSocket(data_);
  CloseTransferFile();
  data_state_ = DataState::kDataIdle;
  int64_t elapsed = platform::ProcessClock().MonotonicMs() - transfer_start_ms_ + 10;
  bool discard = failed && ProcessGlobalSettings().delete_partial_uploads;
  if (failed) --files_stored_;
  if (discard) {
    platform::FileInfo info;
    if (platform::GetFileInfo(transfer_path_, &info) == platform::FileStatus::kOk)
      quota_.Change(static_cast<int64_t>(info.size));
    platform::DeleteFile(transfer_path_);
  }
  LogSession(LOG_UPLOAD, FormatString(failed ? 2009 : 2010, number_, FoldCase(transfer_path_)) +
                             TransferRateText(transfer_bytes_, elapsed - 10, reason));
  if (!discard) {
    AccountQuery q;
    q.SetAux(transfer_path_);
    Query(q, TVRK_AppendFile, Server().security_off ? 1 : 0);
    if (q.Result == 0) {
      q.SetAux(transfer_path_);
      Query(q, TVRK_ModifyFile, Server().security_off ? 1 : 0);
    }
    if (q.Result == 0)
      RecentUploads::Get().Add(ClientNetworkText(client_ip_), transfer_path_,
                               platform::ProcessClock().WallTime());
  }
  FillHookTransfer(elapsed, transfer_bytes_);
  hooks_.Raise(failed ? 13 : 10, sub_code);
  bytes_stored_ += static_cast<uint64_t>(transfer_bytes_);
  Server().counters.kb_uploaded += static_cast<double>(transfer_bytes_) / 1024.0;
  if (!discard) {
    ratios_.Earn(static_cast<uint64_t>(transfer_bytes_));
    ++Server().counters.files_uploaded;
  }
  --Server().counters.uploads_in_progress;
  if (!quiet) SendClosingReply(reply);
  transfer_bytes_ = 0;
}

void RFTPSComInterp::EndSend(bool failed, bool file, int reply, bool quiet) {
  int64_t elapsed = platform::ProcessClock().MonotonicMs() - transfer_start_ms_ + 10;
  DataState state_at_call = data_state_;
  transfer_bytes_ += buffered_;
  buffered_ = 0;
  int sub_code = 0;
  std::string reason = failed ? TransferFailureText(false, reply, &sub_code) : "";
  if (data_state_ == DataState::kSendingList) listing_queue_.clear();
  buffer_.reset();
  CloseTransferFile();
  if (failed) {
    DropSocket(data_);
    data_state_ = DataState::kDataIdle;
    if (file) {
      ratios_.Refund();
      --files_retrieved_;
    }
  } else {
    data_state_ = DataState::kDraining;
    if (data_) data_->DisconnectHost(0);
  }
  if (file) {
    LogSession(LOG_DOWNLOAD, FormatString(failed ? 2011 : 2012, number_, FoldCase(transfer_path_)) +
                                 TransferRateText(transfer_bytes_, elapsed - 10, reason));
    FillHookTransfer(elapsed, transfer_bytes_);
    hooks_.Raise(failed ? 14 : 12, sub_code);
    --Server().counters.downloads_in_progress;
    if (!failed) ++Server().counters.files_downloaded;
  }
  if (state_at_call == DataState::kSendingFile)
    bytes_retrieved_ += static_cast<uint64_t>(transfer_bytes_);
  Server().counters.kb_downloaded += static_cast<double>(transfer_bytes_) / 1024.0;
  if (!quiet) SendClosingReply(reply);
  transfer_bytes_ = 0;
}

void RFTPSComInterp::SendClosingReply(int reply) {
  std::string text = FormatString(reply, TransferFileName());
  if (message_files_on_) {
    std::vector<std::string> lines = RatioQuotaLines(ratios_, quota_);
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string line = ExpandSessionVariables(lines[i]);
      if (i == 0 && line.size() >= 4) line = text.substr(0, 3) + "-" + line.substr(4);
      SendReply(line);
    }
  }
  SendReply(text);
}

}  // namespace tovrik
