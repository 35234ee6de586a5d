#include "session/transfer.h"

#include <algorithm>

#include "platform/files/device_names.h"
#include "socket/rwin_socket.h"
#include "util/ascii_case.h"

namespace tovrik {

namespace {
constexpr const char* kDevices[] = {
    "PRN:", "AUX:", "LPT1:", "LPT2:", "LPT3:", "LPT4:", "COM1:", "COM2:", "COM3:", "COM4:"};

bool IsTransferDevice(const std::string& path) {
  for (const char* d : kDevices)
    if (EqualsIgnoringCase(path, d)) return true;
  return false;
}

platform::FileStatus OpenForUpload(const std::string& path, char mode, bool truncate,
                                   UploadOpenMode upload_mode, platform::File* file) {
  using platform::Disposition;
  platform::OpenMode open;
  open.access = platform::kAccessWrite;
  open.disposition =
      (mode == 'w' && truncate) ? Disposition::kCreateAlways : Disposition::kOpenAlways;
  switch (upload_mode) {
    case UploadOpenMode::kShared:
      open.share = platform::kShareRead | platform::kShareWrite | platform::kShareDelete;
      return platform::File::Open(path, open, file);
    case UploadOpenMode::kExclusive:
      open.share = platform::kShareNone;
      return platform::File::Open(path, open, file);
    default: {
      open.share = platform::kShareNone;
      platform::FileStatus st = platform::File::Open(path, open, file);
      if (st == platform::FileStatus::kOk) return st;
      open.share = platform::kShareRead;
      return platform::File::Open(path, open, file);
    }
  }
}
}  // namespace

bool Transfer::OpenFile(char mode, UploadOpenMode upload_mode) {
  platform::FileStatus st;
  bool device = IsTransferDevice(path_);
  if (device) {
    std::string name = path_.substr(0, path_.size() - 1);
    uint32_t access = mode == 'r' ? platform::kAccessRead : platform::kAccessWrite;
    st = platform::OpenDevice(name, access, &file_);
  } else if (mode == 'r') {
    platform::OpenMode open;
    open.access = platform::kAccessRead;
    open.share = platform::kShareRead | platform::kShareWrite | platform::kShareDelete;
    st = platform::File::Open(path_, open, &file_);
  } else {
    st = OpenForUpload(path_, mode, restart_offset_ == 0, upload_mode, &file_);
  }
  if (st != platform::FileStatus::kOk) {
    restart_offset_ = 0;
    return false;
  }
  if (!device) {
    if (mode == 'a') {
      file_.Seek(0, platform::SeekOrigin::kEnd);
    } else if (restart_offset_ > 0) {
      file_.Seek(restart_offset_, platform::SeekOrigin::kBegin);
      if (mode == 'w') file_.Truncate(static_cast<uint64_t>(restart_offset_));
    }
  }
  restart_used_ = restart_offset_;
  restart_offset_ = 0;
  return true;
}

void Transfer::CloseFile() {
  if (file_.is_open()) file_.Close();
}

void Transfer::Begin(int64_t now_ms) {
  buffer_ = std::make_unique<char[]>(kBufferSize);
  BeginListing(now_ms);
}

void Transfer::BeginListing(int64_t now_ms) {
  bytes_ = buffered_ = progress_bytes_ = 0;
  start_ms_ = now_ms;
}

void Transfer::End() {
  bytes_ += buffered_;
  buffered_ = 0;
  buffer_.reset();
}

bool Transfer::TakeProgress() {
  const int64_t bytes = bytes_ + buffered_;
  bool moved = bytes != progress_bytes_;
  progress_bytes_ = bytes;
  return moved;
}

Transfer::Step Transfer::SendNextBlock(RWinSocket& data) {
  bytes_ += buffered_;
  buffered_ = 0;
  size_t got = 0;
  if (file_.Read(buffer_.get(), kBufferSize, &got) != platform::FileStatus::kOk)
    return Step::kFileError;
  if (got == 0) return Step::kDone;
  if (data.SendBlock(buffer_.get(), static_cast<int64_t>(got), &buffered_) != WS_OK)
    return Step::kSocketError;
  return Step::kMoved;
}

Transfer::Step Transfer::SendNextListingLine(RWinSocket& data) {
  if (listing_lines_.empty()) return Step::kDone;
  int rc = data.SendLine(listing_lines_.front().c_str());
  if (rc == WS_OK || rc == WS_More) {
    bytes_ += static_cast<int64_t>(std::min(listing_lines_.front().size(), kListingLineMax)) + 2;
    listing_lines_.pop_front();
  } else if (rc != WS_Busy) {
    return Step::kSocketError;
  }
  return Step::kMoved;
}

Transfer::Step Transfer::ReceiveNextBlock(RWinSocket& data) {
  if (data.ReceiveBlock(buffer_.get(), kBufferSize, &buffered_) != WS_OK) return Step::kSocketError;
  return Step::kMoved;
}

bool Transfer::WriteReceived() {
  if (file_.Write(buffer_.get(), static_cast<size_t>(buffered_)) != platform::FileStatus::kOk)
    return false;
  bytes_ += buffered_;
  buffered_ = 0;
  return true;
}

}  // namespace tovrik
