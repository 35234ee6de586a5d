#include "session/transfer.h"

#include <algorithm>
#include <cstring>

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
  // An empty file (or one whose size the system does not know, as in
  // /proc) is read the ordinary way.
  platform::FileInfo info;
  regular_file_ = !device && file_.GetInfo(&info) == platform::FileStatus::kOk && info.size > 0;
  device_ = device;
  file_end_ = regular_file_ ? static_cast<int64_t>(info.size) : 0;
  uint64_t position = 0;
  if (!device) file_.Seek(0, platform::SeekOrigin::kCurrent, &position);
  file_offset_ = static_cast<int64_t>(position);
  unseen_sent_ = 0;
  file_block_out_ = false;
  return true;
}

void Transfer::CloseFile() {
  if (file_.is_open()) file_.Close();
}

void Transfer::Begin(int64_t now_ms) {
  // The buffer comes at its first use: a zero-copy transfer needs none.
  FreeBuffers();
  BeginListing(now_ms);
}

void Transfer::FreeBuffers() {
  buffer_.reset();
  pipe_.Close();
  receive_ = Receive::kUndecided;
  listing_.reset();
}

char* Transfer::Buffer() {
  if (!buffer_) buffer_ = std::make_unique<char[]>(kBufferSize);
  return buffer_.get();
}

void Transfer::BeginListing(int64_t now_ms) {
  bytes_ = buffered_ = received_ = progress_bytes_ = 0;
  start_ms_ = now_ms;
}

void Transfer::End() {
  bytes_ += buffered_ + received_;
  buffered_ = received_ = 0;
  FreeBuffers();
}

bool Transfer::TakeProgress() {
  const int64_t bytes = bytes_ + buffered();
  bool moved = bytes != progress_bytes_;
  progress_bytes_ = bytes;
  return moved;
}

Transfer::Step Transfer::SendNextBlock(RWinSocket& data, bool zero_copy) {
  const int64_t last = buffered_;
  bytes_ += buffered_;
  buffered_ = 0;
  if (file_block_out_) {
    file_block_out_ = false;
    file_offset_ += last;
    unseen_sent_ += last;
    // The file ended where the last block began (it may have been cut).
    if (last == 0) return Step::kDone;
  }
  if (zero_copy && regular_file_) {
    // A block stops where the file ended when last looked at, so a small
    // file goes in one step and needs no empty block to find its end; a
    // file that grew meanwhile is looked at again there.
    platform::FileInfo info;
    if (file_offset_ >= file_end_ && file_.GetInfo(&info) == platform::FileStatus::kOk)
      file_end_ = static_cast<int64_t>(info.size);
    if (file_offset_ >= file_end_) return Step::kDone;
    const int64_t length =
        std::min(progress_replies_ ? static_cast<int64_t>(kProgressBlock) : kFileBlock,
                 file_end_ - file_offset_);
    if (data.SendFileBlock(file_.descriptor(), file_offset_, length, &buffered_) != WS_OK)
      return Step::kSocketError;
    file_block_out_ = true;
    return Step::kMoved;
  }
  // The file's position has not moved over what went straight from it.
  if (unseen_sent_ > 0) {
    if (file_.Seek(unseen_sent_, platform::SeekOrigin::kCurrent) != platform::FileStatus::kOk)
      return Step::kFileError;
    unseen_sent_ = 0;
  }
  size_t got = 0;
  if (file_.Read(Buffer(), progress_replies_ ? kProgressBlock : kBufferSize, &got) !=
      platform::FileStatus::kOk)
    return Step::kFileError;
  if (got == 0) return Step::kDone;
  file_offset_ += static_cast<int64_t>(got);
  if (data.SendBlock(buffer_.get(), static_cast<int64_t>(got), &buffered_) != WS_OK)
    return Step::kSocketError;
  return Step::kMoved;
}

void Transfer::SetListing(std::shared_ptr<const Lines> lines) {
  listing_ = std::move(lines);
  listing_next_ = 0;
}

Transfer::Step Transfer::SendNextListingBlock(RWinSocket& data) {
  bytes_ += buffered_;
  buffered_ = 0;
  if (!listing_ || listing_next_ >= listing_->size()) return Step::kDone;
  char* block = Buffer();
  size_t used = 0;
  for (; listing_next_ < listing_->size(); ++listing_next_) {
    // A line ends at its first NUL, as a text line always has.
    const std::string& line = (*listing_)[listing_next_];
    size_t n = strnlen(line.c_str(), kListingLineMax);
    if (used + n + 2 > kBufferSize) break;
    std::memcpy(block + used, line.data(), n);
    used += n;
    block[used++] = '\r';
    block[used++] = '\n';
  }
  if (data.SendBlock(block, static_cast<int64_t>(used), &buffered_) != WS_OK)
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

Transfer::Step Transfer::ReceiveNextBlock(RWinSocket& data, bool zero_copy) {
  if (receive_ == Receive::kUndecided) {
    // Without a pipe (descriptor limit) the upload takes the buffer.
    zero_copy = zero_copy && !device_ && pipe_.Open(kPipeSize);
    receive_ = zero_copy ? Receive::kPipe : Receive::kBuffer;
  }
  int rc;
  if (receive_ == Receive::kPipe) {
    const int64_t room = static_cast<int64_t>(pipe_.capacity()) - buffered_;
    rc = data.ReceiveSomeToPipe(pipe_.write_fd(), room, kPipeWriteMin, &received_);
  } else {
    const int64_t room = static_cast<int64_t>(kBufferSize) - buffered_;
    rc = data.ReceiveSome(Buffer() + buffered_, room, &received_);
  }
  return rc == WS_OK ? Step::kMoved : Step::kSocketError;
}

Transfer::Written Transfer::WriteBlocks(bool whole_only, const std::function<bool(int64_t)>& allow,
                                        int64_t* allowed) {
  const auto block = static_cast<int64_t>(kReceiveBlock);
  const int64_t ready = whole_only ? buffered_ - buffered_ % block : buffered_;
  int64_t yes = 0;
  bool refused = false;
  while (yes < ready && !refused) {
    const int64_t piece = std::min(block, ready - yes);
    refused = !allow(piece);
    if (!refused) yes += piece;
  }
  *allowed = yes;
  const bool piped = receive_ == Receive::kPipe;
  if (yes > 0 &&
      (piped ? file_.WriteFromPipe(pipe_.read_fd(), static_cast<size_t>(yes))
             : file_.Write(buffer_.get(), static_cast<size_t>(yes))) != platform::FileStatus::kOk) {
    buffered_ = std::min(buffered_, block);
    return Written::kFileError;
  }
  bytes_ += yes;
  buffered_ -= yes;
  if (refused) {
    buffered_ = std::min(buffered_, block);
    return Written::kRefused;
  }
  // A part block left in the pipe stays in order there.
  if (buffered_ > 0 && yes > 0 && !piped)
    std::memmove(buffer_.get(), buffer_.get() + yes, static_cast<size_t>(buffered_));
  return Written::kOk;
}

}  // namespace tovrik
