// Moving file data and listing lines over the data connection: what each
// step of the transfer means for the session.
#include "session/rftps_com_interp.h"

namespace tovrik {

void RFTPSComInterp::OnDownloadBlockSent(int status) {
  if (status != WS_OK) return EndSend(true, true, 1034, false);
  switch (transfer_.SendNextBlock(*channel_.data())) {
    case Transfer::Step::kFileError:
      return EndSend(true, true, 1150, false);
    case Transfer::Step::kDone:
      return EndSend(false, true, 1035, false);
    case Transfer::Step::kSocketError:
      return EndSend(true, true, 1034, false);
    case Transfer::Step::kMoved:
      break;
  }
}

void RFTPSComInterp::OnListingLineSent(int status) {
  if (status != WS_OK) return EndSend(true, false, 1036, false);
  switch (transfer_.SendNextListingLine(*channel_.data())) {
    case Transfer::Step::kDone:
      return EndSend(false, false, 1037, false);
    case Transfer::Step::kMoved:
      break;
    default:
      return EndSend(true, false, 1036, false);
  }
}

void RFTPSComInterp::OnUploadBlockReceived(int status) {
  if (status != WS_OK && status != WS_SoftClose) return EndUpload(true, 1058, false);
  if (transfer_.buffered() == 0) return EndUpload(false, 1059, false);
  RFTPQuota& quota = stats_.quota();
  if (!quota.Change(-transfer_.buffered())) return EndUpload(true, 1135, false);
  if (!transfer_.WriteReceived()) {
    quota.Undo();
    return EndUpload(true, 1060, false);
  }
  // After the peer's close the close notification ends the upload.
  if (status == WS_SoftClose) return;
  if (transfer_.ReceiveNextBlock(*channel_.data()) != Transfer::Step::kMoved)
    EndUpload(true, 1058, false);
}

}  // namespace tovrik
