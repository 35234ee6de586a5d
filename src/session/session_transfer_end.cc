// The end of a transfer: log line with rate and reason, counters, ratio and
// quota, hook events and the closing reply.
#include <cstdio>

#include "config/global_settings.h"
#include "listing/dir_cache.h"
#include "log/log_message.h"
#include "log/text_ids.h"
#include "platform/clock.h"
#include "platform/files/file_info.h"
#include "platform/files/file_ops.h"
#include "server/server_state.h"
#include "session/recent_uploads.h"
#include "session/rftps_com_interp.h"
#include "session/transfer_text.h"
#include "tovrik/hook_event.h"
#include "util/ascii_case.h"
#include "util/trim.h"

namespace tovrik {

std::string RFTPSComInterp::TransferFailureText(bool upload, int reply, int* sub_code) const {
  SockStatus st;
  int last = WS_NotCon;
  bool pending = false;
  if (const RWinSocket* data = channel_.data()) {
    data->GetSockStatus(&st);
    last = upload ? st.receive_status : st.send_status;
    pending = upload ? st.receiving : st.sending;
  }
  TransferFailure f = ChooseTransferFailure(
      {killed_by_server_, upload && reply == kReplyStorDiskFull,
       !upload && reply == kReplyRetrReadError, upload && reply == kReplyStorQuotaExceeded,
       reply == kReplyStorCannotOpenData || reply == kReplyRetrCannotOpenData, pending, last});
  if (!control_->IsOpen()) f = {kLogFailControlClosed, TOVRIK_HOOK_FAILED_CONNECTION};
  *sub_code = f.sub_code;
  return LoadString(f.text_id);
}

void RFTPSComInterp::FillHookTransfer(int64_t elapsed_ms, int64_t bytes) {
  hooks_.SetTransfer(static_cast<int32_t>(elapsed_ms), static_cast<uint64_t>(bytes));
  hooks_.SetAux(transfer_.path());
  hooks_.SetAux2(TransferTypeName());
}

void RFTPSComInterp::EndUpload(bool failed, int reply, bool quiet) {
  int sub_code = 0;
  std::string reason = failed ? TransferFailureText(true, reply, &sub_code) : "";
  transfer_.End();
  channel_.DropData();
  transfer_.CloseFile();
  channel_.set_state(DataState::kDataIdle);
  int64_t elapsed = transfer_.ElapsedMs(platform::ProcessClock().MonotonicMs());
  bool discard = failed && ProcessGlobalSettings().delete_partial_uploads;
  if (failed) stats_.UncountFileStored();
  if (discard) {
    platform::FileInfo info;
    if (platform::GetFileInfo(transfer_.path(), &info) == platform::FileStatus::kOk)
      stats_.quota().Change(static_cast<int64_t>(info.size));
    platform::DeleteFile(transfer_.path());
  }
  // Whole, partial or discarded: the directory no longer looks as cached.
  DirCacheInvalidate(transfer_.path());
  LogSession(LOG_UPLOAD, FormatString(failed ? kLogReceiveFailed : kLogReceived, connection_.number,
                                      FoldCase(transfer_.path())) +
                             TransferRateText(transfer_.bytes(), elapsed - 10, reason));
  if (!discard) {
    AccountQuery q;
    q.SetAux(transfer_.path());
    Query(q, TVRK_AppendFile, SecurityPreset());
    if (q.Result == 0) {
      q.SetAux(transfer_.path());
      Query(q, TVRK_ModifyFile, SecurityPreset());
    }
    if (q.Result == 0)
      RecentUploads::Get().Add(ClientNetworkText(connection_.client_ip), transfer_.path(),
                               platform::ProcessClock().WallTime());
  }
  WriteTransferLog(true, !failed, elapsed);
  FillHookTransfer(elapsed, transfer_.bytes());
  hooks_.Raise(failed ? TOVRIK_HOOK_UPLOAD_FAILED : TOVRIK_HOOK_UPLOAD_DONE, sub_code);
  stats_.AddBytesStored(transfer_.bytes());
  Server().counters.kb_uploaded += static_cast<double>(transfer_.bytes()) / 1024.0;
  if (!discard) {
    stats_.ratios().Earn(static_cast<uint64_t>(transfer_.bytes()));
    ++Server().counters.files_uploaded;
  }
  --Server().counters.uploads_in_progress;
  if (!quiet) SendClosingReply(reply);
  transfer_.ResetCounts();
}

void RFTPSComInterp::EndSend(bool failed, bool file, int reply, bool quiet) {
  int64_t elapsed = transfer_.ElapsedMs(platform::ProcessClock().MonotonicMs());
  DataState state_at_call = channel_.state();
  transfer_.End();
  int sub_code = 0;
  std::string reason = failed ? TransferFailureText(false, reply, &sub_code) : "";
  if (channel_.state() == DataState::kSendingList) transfer_.SetListing(nullptr);
  transfer_.CloseFile();
  if (failed) {
    channel_.DropData();
    channel_.set_state(DataState::kDataIdle);
    if (file) {
      stats_.ratios().Refund();
      stats_.UncountFileRetrieved();
    }
  } else {
    channel_.set_state(DataState::kDraining);
    if (channel_.data()) channel_.data()->DisconnectHost(0);
  }
  if (file) {
    LogSession(LOG_DOWNLOAD, FormatString(failed ? kLogSendFailed : kLogSent, connection_.number,
                                          FoldCase(transfer_.path())) +
                                 TransferRateText(transfer_.bytes(), elapsed - 10, reason));
    WriteTransferLog(false, !failed, elapsed);
    FillHookTransfer(elapsed, transfer_.bytes());
    hooks_.Raise(failed ? TOVRIK_HOOK_DOWNLOAD_FAILED : TOVRIK_HOOK_DOWNLOAD_DONE, sub_code);
    --Server().counters.downloads_in_progress;
    if (!failed) ++Server().counters.files_downloaded;
  }
  if (state_at_call == DataState::kSendingFile) stats_.AddBytesRetrieved(transfer_.bytes());
  Server().counters.kb_downloaded += static_cast<double>(transfer_.bytes()) / 1024.0;
  if (!quiet) SendClosingReply(reply);
  transfer_.ResetCounts();
}

void RFTPSComInterp::SendClosingReply(int reply) {
  std::string text = FormatString(reply, TransferFileName());
  if (login_.message_files_on()) {
    std::vector<std::string> lines = RatioQuotaLines(stats_.ratios(), stats_.quota());
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string line = ExpandSessionVariables(lines[i]);
      if (i == 0 && line.size() >= 4) line = text.substr(0, 3) + "-" + line.substr(4);
      SendReply(line);
    }
  }
  SendReply(text);
}

}  // namespace tovrik
