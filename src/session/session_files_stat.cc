// STAT: the session's status lines, its ratio and quota, and the transfer in
// progress.
#include "platform/files/file_info.h"
#include "session/rftps_com_interp.h"

namespace tovrik {

namespace {

// The ratio line and its credit line, by ratio type 0 to 3.
constexpr int kRatioLines[] = {1139, 1140, 1141, 1142};
constexpr int kCreditLines[] = {1143, 1144, 1143, 1144};

}  // namespace

void RFTPSComInterp::CmdStat(std::string_view) {
  for (int id : {1136, 1137, 1138}) SendReply(ExpandSessionVariables(LoadString(id)));
  if (stats_.ratios().enabled()) {
    const int type = static_cast<int>(stats_.ratios().type());
    SendReply(ExpandSessionVariables(LoadString(kRatioLines[type])));
    SendReply(ExpandSessionVariables(LoadString(kCreditLines[type])));
  }
  if (stats_.quota().enabled()) {
    SendReply(ExpandSessionVariables(LoadString(1145)));
    SendReply(ExpandSessionVariables(LoadString(1146)));
  }
  SendStatusTransferLine();
  Reply(1147);
}

void RFTPSComInterp::SendStatusTransferLine() {
  if (channel_.state() == DataState::kReceivingFile) {
    Reply(1167, TransferFileName(),
          static_cast<unsigned long>(transfer_.bytes() + transfer_.buffered()));
  } else if (channel_.state() == DataState::kSendingFile) {
    platform::FileInfo info;
    if (platform::GetFileInfo(transfer_.path(), &info) != platform::FileStatus::kOk) info.size = 0;
    Reply(1168, TransferFileName(), static_cast<unsigned long>(transfer_.bytes()),
          static_cast<unsigned long>(info.size));
  }
}

}  // namespace tovrik
