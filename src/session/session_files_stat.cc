// STAT: the session's status lines, its ratio and quota, and the transfer in
// progress.
#include "log/text_ids.h"
#include "platform/files/file_info.h"
#include "session/rftps_com_interp.h"

namespace tovrik {

namespace {

// The ratio line and its credit line, by ratio type 0 to 3.
constexpr int kRatioLines[] = {kReplyStatRatioFilesPerSession, kReplyStatRatioBytesPerSession,
                               kReplyStatRatioFilesOverall, kReplyStatRatioBytesOverall};
constexpr int kCreditLines[] = {kReplyStatCreditFiles, kReplyStatCreditBytes, kReplyStatCreditFiles,
                                kReplyStatCreditBytes};

}  // namespace

void RFTPSComInterp::CmdStat(std::string_view) {
  for (int id : {kReplyStatHeader, kReplyStatStored, kReplyStatRetrieved})
    SendReply(ExpandSessionVariables(LoadString(id)));
  if (stats_.ratios().enabled()) {
    const int type = static_cast<int>(stats_.ratios().type());
    SendReply(ExpandSessionVariables(LoadString(kRatioLines[type])));
    SendReply(ExpandSessionVariables(LoadString(kCreditLines[type])));
  }
  if (stats_.quota().enabled()) {
    SendReply(ExpandSessionVariables(LoadString(kReplyStatQuotaMax)));
    SendReply(ExpandSessionVariables(LoadString(kReplyStatQuotaUsed)));
  }
  SendStatusTransferLine();
  Reply(kReplyStatEnd);
}

void RFTPSComInterp::SendStatusTransferLine() {
  if (channel_.state() == DataState::kReceivingFile) {
    Reply(kReplyStatReceiving, TransferFileName(),
          static_cast<unsigned long>(transfer_.bytes() + transfer_.buffered()));
  } else if (channel_.state() == DataState::kSendingFile) {
    platform::FileInfo info;
    if (platform::GetFileInfo(transfer_.path(), &info) != platform::FileStatus::kOk) info.size = 0;
    Reply(kReplyStatSending, TransferFileName(), static_cast<unsigned long>(transfer_.bytes()),
          static_cast<unsigned long>(info.size));
  }
}

}  // namespace tovrik
