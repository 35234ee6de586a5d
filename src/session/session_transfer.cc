// REST, RETR, STOR, APPE and STOU: checks, hooks and opening the file.
#include <cstdio>

#include "config/global_settings.h"
#include "config/ini_text.h"
#include "log/log_message.h"
#include "paths/client_view_path.h"
#include "paths/resolve_links.h"
#include "platform/clock.h"
#include "platform/files/file_info.h"
#include "platform/files/file_ops.h"
#include "server/server_state.h"
#include "session/command_table.h"
#include "session/recent_uploads.h"
#include "session/rftps_com_interp.h"
#include "session/unique_name.h"

namespace tovrik {

namespace {
constexpr size_t kPathArgumentMax = 511;

bool IsExistingFile(const std::string& path, int64_t* size = nullptr) {
  platform::FileInfo info;
  if (platform::GetFileInfo(path, &info) != platform::FileStatus::kOk ||
      info.kind != platform::FileKind::kRegular)
    return false;
  if (size) *size = static_cast<int64_t>(info.size);
  return true;
}
}  // namespace

AccountIdentity RFTPSComInterp::Identity() const {
  return AccountIdentity{user_name_, host_ip_, number_, Server().security_off};
}

std::string RFTPSComInterp::ClientView(const std::string& physical) const {
  return ClientViewPath(physical, Paths());
}

std::string RFTPSComInterp::TransferFileName() const {
  std::string view = ClientView(transfer_path_);
  size_t cut = view.find_last_of('\\');
  if (cut == std::string::npos) cut = view.find_last_of('/');
  return cut == std::string::npos ? view : view.substr(cut + 1);
}

void RFTPSComInterp::CmdRest(std::string_view line) {
  long long offset = 0;
  if (std::sscanf(std::string(line).c_str(), "%*5s %lld", &offset) != 1) {
    Reply(1127);
    return;
  }
  restart_offset_ = offset < 0 ? 0 : offset;
  state_ = SessionState::kRestartPending;
  Reply(1128, static_cast<long>(restart_offset_));
}

void RFTPSComInterp::CmdRetr(std::string_view line) {
  if (data_state_ != DataState::kDataIdle) return Reply(1026);
  std::string arg(CommandArgument(line, 4).substr(0, kPathArgumentMax));
  if (arg.empty()) return Reply(1028);
  ResolveLinks(arg, Paths(), {.reject_devices = true}, &transfer_path_);
  AccountQuery read;
  read.SetAux(transfer_path_);
  Query(read, TVRK_ReadFile, Server().security_off ? 1 : 0);
  if (read.Result == 0) return Reply(1029);
  bool device = !transfer_path_.empty() && transfer_path_.back() == ':';
  if (!device && !IsExistingFile(transfer_path_)) return Reply(1030, ClientView(transfer_path_));
  ++files_retrieved_;
  if (!ratios_.MayDownload(transfer_path_)) return Reply(1134);
  std::string path = transfer_path_;
  if (PreCommandHook(100, PendingAction::kRetr, &path)) ContinueRetr(path);
}

void RFTPSComInterp::ContinueRetr(const std::string& path) {
  if (!path.empty()) transfer_path_ = path;
  CloseTransferFile();
  if (!OpenTransferFile('r')) return Reply(1151, ClientView(transfer_path_));
  int64_t size = 0;
  if (!IsExistingFile(transfer_path_, &size) || size < 1) size = 0;
  send_file_size_ = size;
  if (!passive_mode_) {
    Reply(1031, ascii_type_ ? "ASCII" : "BINARY", TransferFileName(), static_cast<long>(size));
    int rc = OpenActiveData();
    if (rc != WS_OK) {
      CloseTransferFile();
      return Reply(rc == WS_NoSocket ? 1032 : 1033);
    }
  }
  LogSession(LOG_DOWNLOAD, FormatString(2014, number_, FoldCase(transfer_path_)));
  BeginTransfer(DataState::kAwaitSend);
  ++Server().counters.downloads_in_progress;
  if (passive_mode_) OnDataConnected(WS_OK);
  hooks_.SetAux(transfer_path_);
  hooks_.Raise(11);
}

void RFTPSComInterp::BeginTransfer(DataState awaiting) {
  data_state_ = awaiting;
  buffer_ = std::make_unique<char[]>(kTransferBufferSize);
  buffered_ = 0;
  transfer_bytes_ = progress_last_bytes_ = 0;
  transfer_start_ms_ = platform::ProcessClock().MonotonicMs();
  ArmDataConnectTimeout();
}

void RFTPSComInterp::CmdStor(std::string_view line) {
  StoreFirstHalf(line, PendingAction::kStor);
}
void RFTPSComInterp::CmdAppe(std::string_view line) {
  StoreFirstHalf(line, PendingAction::kAppe);
}
void RFTPSComInterp::CmdStou(std::string_view line) {
  StoreFirstHalf(line, PendingAction::kStou);
}
void RFTPSComInterp::ContinueStor(const std::string& path) {
  StoreSecondHalf(path, PendingAction::kStor);
}
void RFTPSComInterp::ContinueAppe(const std::string& path) {
  StoreSecondHalf(path, PendingAction::kAppe);
}
void RFTPSComInterp::ContinueStou(const std::string& path) {
  StoreSecondHalf(path, PendingAction::kStou);
}

bool RFTPSComInterp::StoreFirstHalf(std::string_view line, PendingAction action) {
  if (data_state_ != DataState::kDataIdle) return Reply(1050), false;
  std::string arg(CommandArgument(line, 4).substr(0, kPathArgumentMax));
  if (action != PendingAction::kStou && arg.empty()) return Reply(1052), false;
  if (action == PendingAction::kStou) restart_offset_ = 0;
  ResolveLinks(arg, Paths(), {.reject_devices = true}, &transfer_path_);
  if (action == PendingAction::kStou && !ChooseUniqueName(&transfer_path_))
    return Reply(1113), false;
  int64_t size = 0;
  bool exists = IsExistingFile(transfer_path_, &size);
  uint32_t code = TVRK_WriteFile;
  if (exists && (action == PendingAction::kAppe || restart_offset_ >= size))
    code = RecentUploads::Get().Contains(ClientNetworkText(client_ip_), transfer_path_)
               ? TVRK_WriteFile
               : TVRK_AppendFile;
  else if (exists)
    code = TVRK_ModifyFile;
  AccountQuery access;
  access.SetAux(transfer_path_);
  Query(access, code, Server().security_off ? 1 : 0);
  if (access.Result == 0 && code == TVRK_AppendFile) {
    access.SetAux(transfer_path_);
    Query(access, TVRK_ModifyFile, Server().security_off ? 1 : 0);
  }
  if (access.Result == 0) return Reply(1053), false;
  int event = action == PendingAction::kStor ? 101 : action == PendingAction::kAppe ? 102 : 103;
  std::string path = transfer_path_;
  if (PreCommandHook(event, action, &path)) StoreSecondHalf(path, action);
  return true;
}

void RFTPSComInterp::StoreSecondHalf(const std::string& path, PendingAction action) {
  if (!path.empty()) transfer_path_ = path;
  CloseTransferFile();
  int64_t existing = 0;
  bool existed = IsExistingFile(transfer_path_, &existing);
  if (action == PendingAction::kAppe) {
    quota_.Change(0);
  } else {
    if (existed) quota_.Change(existing);
    if (action == PendingAction::kStor && restart_offset_ > 0) quota_.Change(-restart_offset_);
  }
  upload_mode_ = action;
  if (!OpenTransferFile(action == PendingAction::kAppe ? 'a' : 'w')) {
    quota_.Undo();
    return Reply(1054, TransferFileName());
  }
  upload_created_ = file_.created() && restart_used_ == 0 && action != PendingAction::kAppe;
  if (!passive_mode_) {
    Reply(1055, ascii_type_ ? "ASCII" : "BINARY", TransferFileName());
    int rc = OpenActiveData();
    if (rc != WS_OK) {
      CloseTransferFile();
      if (upload_created_) platform::DeleteFile(transfer_path_);
      return Reply(rc == WS_NoSocket ? 1056 : 1057);
    }
  }
  LogSession(LOG_UPLOAD, FormatString(2013, number_, FoldCase(transfer_path_)));
  BeginTransfer(DataState::kAwaitReceive);
  ++Server().counters.uploads_in_progress;
  ++files_stored_;
  if (passive_mode_) OnDataConnected(WS_OK);
  hooks_.SetAux(transfer_path_);
  hooks_.Raise(9);
}

}  // namespace tovrik
