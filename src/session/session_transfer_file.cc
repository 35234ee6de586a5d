// Opening and closing the file of a transfer.
#include <strings.h>

#include "config/global_settings.h"
#include "platform/files/device_names.h"
#include "session/rftps_com_interp.h"

namespace tovrik {

namespace {
constexpr const char* kDevices[] = {
    "PRN:", "AUX:", "LPT1:", "LPT2:", "LPT3:", "LPT4:", "COM1:", "COM2:", "COM3:", "COM4:"};

bool IsTransferDevice(const std::string& path) {
  for (const char* d : kDevices)
    if (::strcasecmp(path.c_str(), d) == 0) return true;
  return false;
}

platform::FileStatus OpenForUpload(const std::string& path, char mode, bool truncate,
                                   platform::File* file) {
  using platform::Disposition;
  platform::OpenMode open;
  open.access = platform::kAccessWrite;
  open.disposition =
      (mode == 'w' && truncate) ? Disposition::kCreateAlways : Disposition::kOpenAlways;
  switch (ProcessGlobalSettings().open_files_upload_mode) {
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

bool RFTPSComInterp::OpenTransferFile(char mode) {
  platform::FileStatus st;
  bool device = IsTransferDevice(transfer_path_);
  if (device) {
    std::string name = transfer_path_.substr(0, transfer_path_.size() - 1);
    uint32_t access = mode == 'r' ? platform::kAccessRead : platform::kAccessWrite;
    st = platform::OpenDevice(name, access, &file_);
  } else if (mode == 'r') {
    platform::OpenMode open;
    open.access = platform::kAccessRead;
    open.share = platform::kShareRead | platform::kShareWrite | platform::kShareDelete;
    st = platform::File::Open(transfer_path_, open, &file_);
  } else {
    st = OpenForUpload(transfer_path_, mode, restart_offset_ == 0, &file_);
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

void RFTPSComInterp::CloseTransferFile() {
  if (file_.is_open()) file_.Close();
}

}  // namespace tovrik
