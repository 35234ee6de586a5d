// MLSD and MLST (RFC 3659): machine-readable listings of a directory over
// the data connection and of one path on the control connection. Both see
// what LIST sees: the same access questions and hidden files.
#include "listing/machine_listing.h"
#include "log/text_ids.h"
#include "platform/files/file_info.h"
#include "session/command_table.h"
#include "session/rftps_com_interp.h"

namespace tovrik {

namespace {

constexpr size_t kWordColumn = 4;
constexpr size_t kArgumentMax = 511;

std::string LastComponent(const std::string& physical) {
  const size_t cut = physical.find_last_of('\\');
  return cut == std::string::npos ? physical : physical.substr(cut + 1);
}

}  // namespace

void RFTPSComInterp::CmdMlsd(std::string_view line) {
  if (channel_.state() != DataState::kDataIdle) return Reply(kReplyMlsdDataBusy);
  const std::string path =
      ResolveArgument(CommandArgument(line, kWordColumn).substr(0, kArgumentMax));
  if (platform::IsExistingFile(path)) {
    if (!MayAccess(TVRK_ListDir, path)) return Reply(kReplyMlsdPermissionDenied);
    return Reply(kReplyMlsdNotDirectory, ClientView(path));
  }
  if (!MayAccess(TVRK_ChangeDir, path)) return Reply(kReplyMlsdPermissionDenied);
  if (!platform::IsExistingDirectory(path))
    return Reply(kReplyMlsdNoSuchDirectory, ClientView(path));
  ListingAccount account;
  FillListingAccount(&account);
  DirCacheHandle handle;
  MachineListDirectory(account, path, mlst_facts_, &handle);
  SendListing(&handle, path, kReplyMlsdOpening);
}

// A hidden name, or one the account may not list, is answered as if it did
// not exist, as LIST would leave it out.
void RFTPSComInterp::CmdMlst(std::string_view line) {
  std::string_view argument = CommandArgument(line, kWordColumn).substr(0, kArgumentMax);
  const std::string path = ResolveArgument(argument);
  platform::FileInfo info;
  const bool hidden =
      !argument.empty() && login_.hide_hidden() && platform::IsHiddenName(LastComponent(path));
  if (hidden) return Reply(kReplyMlstNoSuchFile, ClientView(path));
  if (!MayAccess(TVRK_ListDir, path)) return Reply(kReplyMlstPermissionDenied);
  if (platform::GetFileInfo(path, &info) != platform::FileStatus::kOk ||
      !(info.is_directory() || info.is_regular())) {
    return Reply(kReplyMlstNoSuchFile, ClientView(path));
  }
  ListingAccount account;
  FillListingAccount(&account);
  const std::string view = ClientView(path);
  Reply(kReplyMlstHeader, view);
  SendReply(" " + MachineLine(DescribePath(account, path, info), mlst_facts_, view));
  Reply(kReplyMlstEnd);
}

void RFTPSComInterp::OptsMlst(std::string_view argument) {
  FactSet chosen = 0;
  if (!ParseFactSelection(argument, &chosen)) return Reply(kReplyOptsMlstSyntaxError);
  mlst_facts_ = chosen;
  const std::string names = FactNames(chosen, false);
  Reply(kReplyOptsMlstOkay, names.empty() ? names : " " + names);
}

}  // namespace tovrik
