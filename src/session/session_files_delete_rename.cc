// DELE, RNFR and RNTO.
#include "listing/dir_cache.h"
#include "log/text_ids.h"
#include "paths/path_text.h"
#include "platform/files/file_info.h"
#include "platform/files/file_ops.h"
#include "platform/files/windows_path.h"
#include "session/command_table.h"
#include "session/rftps_com_interp.h"
#include "tovrik/hook_event.h"
#include "util/ascii_case.h"

namespace tovrik {

namespace {

constexpr size_t kWordColumn = 4;
constexpr size_t kArgumentMax = 511;

std::string_view Argument(std::string_view line) {
  return CommandArgument(line, kWordColumn).substr(0, kArgumentMax);
}

int64_t FileSize(const std::string& path) {
  platform::FileInfo info;
  if (platform::GetFileInfo(path, &info) != platform::FileStatus::kOk) return 0;
  return static_cast<int64_t>(info.size);
}

// The source is gone (or a hook named another), or a directory would move
// into itself.
bool CanMove(const std::string& source, const std::string& dest) {
  if (platform::IsExistingFile(source)) return true;
  const bool inside = IsSameOrInside(dest, source) && !EqualsIgnoringCase(dest, source);
  return platform::IsExistingDirectory(source) && !inside;
}

}  // namespace

void RFTPSComInterp::CmdDele(std::string_view line) {
  std::string_view argument = Argument(line);
  if (argument.empty()) {
    Reply(kReplyDeleSyntaxError);
    return;
  }
  std::string path = ResolveArgument(argument);
  if (!MayAccess(TVRK_ModifyFile, path)) {
    Reply(kReplyDelePermissionDenied);
    return;
  }
  if (!platform::IsExistingFile(path)) {
    Reply(kReplyDeleNoSuchFile, ClientView(path));
    return;
  }
  if (PreCommandHook(TOVRIK_HOOK_BEFORE_DELE, PendingAction::kDele, &path)) ContinueDele(path);
}

void RFTPSComInterp::ContinueDele(const std::string& path) {
  // A named user may delete what the modify right covers even when the file
  // is marked read-only; anonymous users never clear the mark.
  if (!login_.anonymous()) platform::MakeWritable(path);
  stats_.quota().Change(FileSize(path));
  if (platform::DeleteFile(path) != platform::FileStatus::kOk) {
    stats_.quota().Undo();
    Reply(kReplyDeleCannotDelete, ClientView(path));
    return;
  }
  DirCacheInvalidate(path);
  Reply(kReplyDeleOkay);
  RaiseFileEvent(TOVRIK_HOOK_FILE_DELETED, path);
}

void RFTPSComInterp::CmdRnfr(std::string_view line) {
  std::string_view argument = Argument(line);
  if (argument.empty()) {
    Reply(kReplyRnfrSyntaxError);
    return;
  }
  rename_source_ = ResolveArgument(argument);
  rename_source_is_dir_ = platform::IsExistingDirectory(rename_source_);
  if (!MayAccess(rename_source_is_dir_ ? TVRK_DeleteDir : TVRK_ModifyFile, rename_source_)) {
    Reply(kReplyRnfrPermissionDenied);
    return;
  }
  if (!rename_source_is_dir_ && !platform::IsExistingFile(rename_source_)) {
    Reply(kReplyRnfrNoSuchFile, ClientView(rename_source_));
    return;
  }
  Reply(kReplyRnfrReady);
  state_ = SessionState::kRenamePending;
}

void RFTPSComInterp::CmdRnto(std::string_view line) {
  if (state_ != SessionState::kRenamePending) {
    Reply(kReplyRntoBadSequence);
    return;
  }
  state_ = SessionState::kLoggedIn;
  std::string_view argument = Argument(line);
  if (argument.empty()) {
    Reply(kReplyRntoSyntaxError);
    return;
  }
  rename_dest_ = ResolveArgument(argument);
  if (!MayAccess(rename_source_is_dir_ ? TVRK_CreateDir : TVRK_ModifyFile, rename_dest_)) {
    Reply(kReplyRntoPermissionDenied);
    return;
  }
  std::string source = rename_source_;
  if (PreCommandHook(TOVRIK_HOOK_BEFORE_RNTO, PendingAction::kRnto, &source, rename_dest_))
    ContinueRnto(source);
}

void RFTPSComInterp::ContinueRnto(const std::string& source) {
  const std::string& dest = rename_dest_;
  // A move that cannot work must fail before an existing destination is
  // deleted, or the failed rename would cost the client that file.
  if (dest != source && !CanMove(source, dest)) {
    Reply(kReplyRntoCannotRename, ClientView(dest));
    return;
  }
  // An existing destination is replaced; the same name in another letter
  // case is the source itself and only changes its spelling.
  if (!EqualsIgnoringCase(dest, source) && platform::IsExistingFile(dest)) {
    stats_.quota().Change(FileSize(dest));
    if (platform::DeleteFile(dest) != platform::FileStatus::kOk) stats_.quota().Undo();
    DirCacheInvalidate(dest);
  }
  if (dest != source) {
    // Cached listings keep watches on the directories below the one that
    // moves; the host itself lets a directory move while it is in use.
    if (platform::IsExistingDirectory(source)) DirCacheFlush();
    if (platform::MoveFile(source, dest) != platform::FileStatus::kOk) {
      Reply(kReplyRntoCannotRename, ClientView(dest));
      return;
    }
    DirCacheInvalidate(source);
    DirCacheInvalidate(dest);
  }
  Reply(kReplyRntoOkay);
  RaiseFileEvent(TOVRIK_HOOK_RENAMED, source, dest);
}

}  // namespace tovrik
