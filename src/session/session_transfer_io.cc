// Moving file data and listing lines over the data connection.
#include "session/rftps_com_interp.h"

namespace tovrik {

void RFTPSComInterp::OnDownloadBlockSent(int status) {
  if (status != WS_OK) return EndSend(true, true, 1034, false);
  transfer_bytes_ += buffered_;
  buffered_ = 0;
  size_t got = 0;
  if (file_.Read(buffer_.get(), kTransferBufferSize, &got) != platform::FileStatus::kOk)
    return EndSend(true, true, 1150, false);
  if (got == 0) return EndSend(false, true, 1035, false);
  if (data_->SendBlock(buffer_.get(), static_cast<int64_t>(got), &buffered_) != WS_OK)
    EndSend(true, true, 1034, false);
}

void RFTPSComInterp::OnListingLineSent(int status) {
  if (status != WS_OK) return EndSend(true, false, 1036, false);
  if (listing_queue_.empty()) return EndSend(false, false, 1037, false);
  int rc = data_->SendLine(listing_queue_.front().c_str());
  if (rc == WS_OK || rc == WS_More) {
    transfer_bytes_ +=
        static_cast<int64_t>(std::min<size_t>(listing_queue_.front().size(), 500)) + 2;
    listing_queue_.pop_front();
  } else if (rc != WS_Busy) {
    EndSend(true, false, 1036, false);
  }
}

void RFTPSComInterp::OnUploadBlockReceived(int status) {
  if (status != WS_OK && status != WS_SoftClose) return EndUpload(true, 1058, false);
  if (buffered_ == 0) return EndUpload(false, 1059, false);
  if (!quota_.Change(-buffered_)) return EndUpload(true, 1135, false);
  if (file_.Write(buffer_.get(), static_cast<size_t>(buffered_)) != platform::FileStatus::kOk) {
    quota_.Undo();
    return EndUpload(true, 1060, false);
  }
  transfer_bytes_ += buffered_;
  buffered_ = 0;
  // After the peer's close the close notification ends the upload.
  if (status == WS_SoftClose) return;
  if (data_->ReceiveBlock(buffer_.get(), kTransferBufferSize, &buffered_) != WS_OK)
    EndUpload(true, 1058, false);
}

}  // namespace tovrik
