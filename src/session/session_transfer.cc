// REST, RETR, STOR, APPE and STOU: checks, hooks and opening the file.
#include <cstdio>

#include "config/global_settings.h"
#include "log/log_message.h"
#include "log/text_ids.h"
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
#include "tovrik/hook_event.h"
#include "util/ascii_case.h"
#include "util/trim.h"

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
  return AccountIdentity{login_.user_name(), connection_.host_ip, connection_.number,
                         Server().security_off};
}

std::string RFTPSComInterp::ClientView(const std::string& physical) const {
  return ClientViewPath(physical, Paths());
}

std::string RFTPSComInterp::TransferFileName() const {
  std::string view = ClientView(transfer_.path());
  size_t cut = view.find_last_of('\\');
  if (cut == std::string::npos) cut = view.find_last_of('/');
  return cut == std::string::npos ? view : view.substr(cut + 1);
}

void RFTPSComInterp::CmdRest(std::string_view line) {
  long long offset = 0;
  if (std::sscanf(std::string(line).c_str(), "%*5s %lld", &offset) != 1) {
    Reply(kReplyRestSyntaxError);
    return;
  }
  transfer_.set_restart_offset(offset < 0 ? 0 : offset);
  state_ = SessionState::kRestartPending;
  Reply(kReplyRestRestarting, static_cast<long>(transfer_.restart_offset()));
}

void RFTPSComInterp::CmdRetr(std::string_view line) {
  if (channel_.state() != DataState::kDataIdle) return Reply(kReplyRetrDataBusy);
  std::string arg(CommandArgument(line, 4).substr(0, kPathArgumentMax));
  if (arg.empty()) return Reply(kReplyRetrSyntaxError);
  ResolveLinks(arg, Paths(), {.reject_devices = true}, transfer_.mutable_path());
  AccountQuery read;
  read.SetAux(transfer_.path());
  Query(read, TVRK_ReadFile, SecurityPreset());
  if (read.Result == 0) return Reply(kReplyRetrPermissionDenied);
  bool device = !transfer_.path().empty() && transfer_.path().back() == ':';
  if (!device && !IsExistingFile(transfer_.path()))
    return Reply(kReplyRetrNoSuchFile, ClientView(transfer_.path()));
  stats_.CountFileRetrieved();
  if (!stats_.ratios().MayDownload(transfer_.path())) return Reply(kReplyRetrNoRatioCredit);
  std::string path = transfer_.path();
  if (PreCommandHook(TOVRIK_HOOK_BEFORE_RETR, PendingAction::kRetr, &path)) ContinueRetr(path);
}

void RFTPSComInterp::ContinueRetr(const std::string& path) {
  if (!path.empty()) transfer_.set_path(path);
  transfer_.CloseFile();
  if (!transfer_.OpenFile('r', ProcessGlobalSettings().open_files_upload_mode))
    return Reply(kReplyRetrCannotOpenFile, ClientView(transfer_.path()));
  int64_t size = 0;
  if (!IsExistingFile(transfer_.path(), &size) || size < 1) size = 0;
  if (!channel_.passive_mode()) {
    Reply(kReplyRetrOpening, TransferTypeName(), TransferFileName(), static_cast<long>(size));
    int rc = OpenActiveData();
    if (rc != WS_OK) {
      transfer_.CloseFile();
      return Reply(rc == WS_NoSocket ? kReplyRetrNoSockets : kReplyRetrCannotOpenData);
    }
  }
  LogSession(LOG_DOWNLOAD,
             FormatString(kLogSending, connection_.number, FoldCase(transfer_.path())));
  BeginTransfer(DataState::kAwaitSend);
  ++Server().counters.downloads_in_progress;
  if (channel_.passive_mode()) OnDataConnected(WS_OK);
  hooks_.SetAux(transfer_.path());
  hooks_.Raise(TOVRIK_HOOK_DOWNLOAD_STARTED);
}

void RFTPSComInterp::BeginTransfer(DataState awaiting) {
  channel_.set_state(awaiting);
  transfer_.Begin(platform::ProcessClock().MonotonicMs());
  channel_.ArmConnectTimeout(Server().packet_timeout);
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
  if (channel_.state() != DataState::kDataIdle) return Reply(kReplyStorDataBusy), false;
  std::string arg(CommandArgument(line, 4).substr(0, kPathArgumentMax));
  if (action != PendingAction::kStou && arg.empty()) return Reply(kReplyStorSyntaxError), false;
  if (action == PendingAction::kStou) transfer_.set_restart_offset(0);
  ResolveLinks(arg, Paths(), {.reject_devices = true}, transfer_.mutable_path());
  if (action == PendingAction::kStou && !ChooseUniqueName(transfer_.mutable_path()))
    return Reply(kReplyStouNoUniqueName), false;
  int64_t size = 0;
  bool exists = IsExistingFile(transfer_.path(), &size);
  uint32_t code = TVRK_WriteFile;
  if (exists && (action == PendingAction::kAppe || transfer_.restart_offset() >= size))
    code = RecentUploads::Get().Contains(ClientNetworkText(connection_.client_ip), transfer_.path())
               ? TVRK_WriteFile
               : TVRK_AppendFile;
  else if (exists)
    code = TVRK_ModifyFile;
  AccountQuery access;
  access.SetAux(transfer_.path());
  Query(access, code, SecurityPreset());
  if (access.Result == 0 && code == TVRK_AppendFile) {
    access.SetAux(transfer_.path());
    Query(access, TVRK_ModifyFile, SecurityPreset());
  }
  if (access.Result == 0) return Reply(kReplyStorPermissionDenied), false;
  int event = action == PendingAction::kStor   ? TOVRIK_HOOK_BEFORE_STOR
              : action == PendingAction::kAppe ? TOVRIK_HOOK_BEFORE_APPE
                                               : TOVRIK_HOOK_BEFORE_STOU;
  std::string path = transfer_.path();
  if (PreCommandHook(event, action, &path)) StoreSecondHalf(path, action);
  return true;
}

void RFTPSComInterp::StoreSecondHalf(const std::string& path, PendingAction action) {
  if (!path.empty()) transfer_.set_path(path);
  transfer_.CloseFile();
  int64_t existing = 0;
  bool existed = IsExistingFile(transfer_.path(), &existing);
  if (action == PendingAction::kAppe) {
    stats_.quota().Change(0);
  } else {
    if (existed) stats_.quota().Change(existing);
    if (action == PendingAction::kStor && transfer_.restart_offset() > 0)
      stats_.quota().Change(-transfer_.restart_offset());
  }
  if (!transfer_.OpenFile(action == PendingAction::kAppe ? 'a' : 'w',
                          ProcessGlobalSettings().open_files_upload_mode)) {
    stats_.quota().Undo();
    return Reply(kReplyStorCannotCreate, TransferFileName());
  }
  const bool created =
      transfer_.file_created() && transfer_.restart_used() == 0 && action != PendingAction::kAppe;
  if (!channel_.passive_mode()) {
    Reply(kReplyStorOpening, TransferTypeName(), TransferFileName());
    int rc = OpenActiveData();
    if (rc != WS_OK) {
      transfer_.CloseFile();
      if (created) platform::DeleteFile(transfer_.path());
      return Reply(rc == WS_NoSocket ? kReplyStorNoSockets : kReplyStorCannotOpenData);
    }
  }
  LogSession(LOG_UPLOAD,
             FormatString(kLogReceiving, connection_.number, FoldCase(transfer_.path())));
  BeginTransfer(DataState::kAwaitReceive);
  ++Server().counters.uploads_in_progress;
  stats_.CountFileStored();
  if (channel_.passive_mode()) OnDataConnected(WS_OK);
  hooks_.SetAux(transfer_.path());
  hooks_.Raise(TOVRIK_HOOK_UPLOAD_STARTED);
}

}  // namespace tovrik
