// CWD (XCWD, CDUP, XCUP), PWD (XPWD), MKD (XMKD) and RMD (XRMD).

#include "config/global_settings.h"
#include "listing/dir_cache.h"
#include "log/text_ids.h"
#include "paths/path_text.h"
#include "platform/files/file_info.h"
#include "platform/files/file_ops.h"
#include "platform/files/path_resolver.h"
#include "session/command_table.h"
#include "session/rftps_com_interp.h"
#include "tovrik/hook_event.h"
#include "util/ascii_case.h"

namespace tovrik {

namespace {

constexpr size_t kShortWordColumn = 3;  // CWD, MKD, RMD
constexpr size_t kArgumentMax = 511;

std::string_view ShortArgument(std::string_view line) {
  return CommandArgument(line, kShortWordColumn).substr(0, kArgumentMax);
}

// The current directory keeps the letter case the file system reports for
// each name, so PWD shows the directory as it is spelled on disk.
std::string ReportedCase(const std::string& path, bool lower_case) {
  if (lower_case) return FoldCase(path);
  std::string reported;
  if (platform::ReportedCasePath(path, &reported) != platform::FileStatus::kOk) return path;
  if (HasDriveLetter(reported)) reported[0] = AsciiToLower(reported[0]);
  return reported;
}

}  // namespace

void RFTPSComInterp::CmdCwd(std::string_view line) {
  std::string_view argument = ShortArgument(line);
  std::string path = ResolveArgument(argument.empty() ? std::string_view("~") : argument);
  if (!MayAccess(TVRK_ChangeDir, path)) {
    Reply(kReplyCwdPermissionDenied, ClientView(path));
    return;
  }
  if (PreCommandHook(TOVRIK_HOOK_BEFORE_CWD, PendingAction::kCwd, &path)) ContinueCwd(path);
}

// The X forms keep the argument in the column of the three-letter words.
void RFTPSComInterp::CmdXcwd(std::string_view line) {
  CmdCwd(line.substr(1));
}

void RFTPSComInterp::CmdCdup(std::string_view) {
  CmdCwd("CWD ..");
}

void RFTPSComInterp::ContinueCwd(const std::string& path) {
  if (!platform::IsExistingDirectory(path)) {
    Reply(kReplyCwdNoSuchDirectory, ClientView(path));
    return;
  }
  const GlobalSettings& globals = ProcessGlobalSettings();
  login_.set_current_dir(ReportedCase(path, globals.lower_case_file_dir));
  if (login_.message_files_on() && !SendMessageFile(globals.dir_change_mes_file, 250))
    SendMessageFile(globals.dir_change_mes_file2, 250);
  RaiseFileEvent(TOVRIK_HOOK_DIR_CHANGED, login_.current_dir());
  Reply(kReplyCwdChanged, ClientView(login_.current_dir()));
}

void RFTPSComInterp::CmdPwd(std::string_view) {
  Reply(kReplyPwdCurrent, ClientView(login_.current_dir()));
}

void RFTPSComInterp::CmdMkd(std::string_view line) {
  std::string_view argument = ShortArgument(line);
  if (argument.empty()) {
    Reply(kReplyMkdSyntaxError);
    return;
  }
  std::string path = ResolveArgument(argument);
  if (!MayAccess(TVRK_CreateDir, path)) {
    Reply(kReplyMkdPermissionDenied, ClientView(path));
    return;
  }
  if (PreCommandHook(TOVRIK_HOOK_BEFORE_MKD, PendingAction::kMkd, &path)) ContinueMkd(path);
}

void RFTPSComInterp::CmdXmkd(std::string_view line) {
  CmdMkd(line.substr(1));
}

void RFTPSComInterp::ContinueMkd(const std::string& path) {
  if (platform::CreateDirectory(path) != platform::FileStatus::kOk) {
    Reply(kReplyMkdFailed, ClientView(path));
    return;
  }
  DirCacheInvalidate(path);
  Reply(kReplyMkdCreated, ClientView(path));
  RaiseFileEvent(TOVRIK_HOOK_DIR_CREATED, path);
}

void RFTPSComInterp::CmdRmd(std::string_view line) {
  std::string_view argument = ShortArgument(line);
  if (argument.empty()) {
    Reply(kReplyRmdSyntaxError);
    return;
  }
  std::string path = ResolveArgument(argument);
  if (!MayAccess(TVRK_DeleteDir, path)) {
    Reply(kReplyRmdPermissionDenied, ClientView(path));
    return;
  }
  if (!platform::IsExistingDirectory(path)) {
    Reply(kReplyRmdNoSuchDirectory, ClientView(path));
    return;
  }
  if (PreCommandHook(TOVRIK_HOOK_BEFORE_RMD, PendingAction::kRmd, &path)) ContinueRmd(path);
}

void RFTPSComInterp::CmdXrmd(std::string_view line) {
  CmdRmd(line.substr(1));
}

// The host removes a directory that a working directory is in, so the
// server's own working directory is left where it is.
void RFTPSComInterp::ContinueRmd(const std::string& path) {
  if (platform::RemoveDirectory(path) != platform::FileStatus::kOk) {
    Reply(kReplyRmdNotEmpty, ClientView(path));
    return;
  }
  DirCacheInvalidate(path);
  Reply(kReplyRmdOkay);
  RaiseFileEvent(TOVRIK_HOOK_DIR_REMOVED, path);
}

}  // namespace tovrik
