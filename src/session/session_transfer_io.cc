// Moving file data and listing lines over the data connection: what each
// step of the transfer means for the session.
#include "log/text_ids.h"
#include "session/rftps_com_interp.h"

namespace tovrik {

void RFTPSComInterp::OnDownloadBlockSent(int status) {
  if (status != WS_OK) return EndSend(true, true, kReplyRetrAborted, false);
  const bool zero_copy = channel_.CanSendFromFile(transfer_.ascii(), transfer_.regular_file());
  switch (transfer_.SendNextBlock(*channel_.data(), zero_copy)) {
    case Transfer::Step::kFileError:
      return EndSend(true, true, kReplyRetrReadError, false);
    case Transfer::Step::kDone:
      return EndSend(false, true, kReplyRetrComplete, false);
    case Transfer::Step::kSocketError:
      return EndSend(true, true, kReplyRetrAborted, false);
    case Transfer::Step::kMoved:
      break;
  }
}

void RFTPSComInterp::OnListingLineSent(int status) {
  if (status != WS_OK) return EndSend(true, false, kReplyListAborted, false);
  switch (transfer_.SendNextListingBlock(*channel_.data())) {
    case Transfer::Step::kDone:
      return EndSend(false, false, kReplyListComplete, false);
    case Transfer::Step::kMoved:
      break;
    default:
      return EndSend(true, false, kReplyListAborted, false);
  }
}

void RFTPSComInterp::OnUploadBlockReceived(int status) {
  if (status != WS_OK && status != WS_SoftClose) return EndUpload(true, kReplyStorAborted, false);
  transfer_.TakeReceived();
  if (transfer_.buffered() == 0) return EndUpload(false, kReplyStorComplete, false);
  // The quota is asked block by block, as if each block had been read on
  // its own; the blocks it allows are written with one call.
  const bool at_end = status == WS_SoftClose;
  RFTPQuota& quota = stats_.quota();
  int64_t allowed = 0;
  switch (transfer_.WriteBlocks(
      quota.enabled() && !at_end, [&quota](int64_t block) { return quota.Change(-block); },
      &allowed)) {
    case Transfer::Written::kFileError:
      quota.Change(allowed);  // gives back what the unwritten blocks took
      return EndUpload(true, kReplyStorDiskFull, false);
    case Transfer::Written::kRefused:
      return EndUpload(true, kReplyStorQuotaExceeded, false);
    case Transfer::Written::kOk:
      break;
  }
  // After the peer's close the close notification ends the upload.
  if (at_end) return;
  if (ReceiveUploadBlock() != Transfer::Step::kMoved) EndUpload(true, kReplyStorAborted, false);
}

Transfer::Step RFTPSComInterp::ReceiveUploadBlock() {
  // A quota keeps a part block back for the next read; the pipe path writes
  // whatever came each time, so quota uploads take the buffer.
  const bool zero_copy = channel_.CanReceiveToFile() && !stats_.quota().enabled();
  return transfer_.ReceiveNextBlock(*channel_.data(), zero_copy);
}

}  // namespace tovrik
