// LIST, NLST and ABOR.
#include "listing/list_directory.h"
#include "log/text_ids.h"
#include "paths/client_view_path.h"
#include "paths/resolve_links.h"
#include "platform/clock.h"
#include "platform/files/file_info.h"
#include "server/server_state.h"
#include "session/command_table.h"
#include "session/rftps_com_interp.h"

namespace tovrik {

namespace {
constexpr size_t kOptionsMax = 253;

// Takes the leading "-x" words off `arg` and returns them.
std::string TakeOptions(std::string* arg) {
  std::string options;
  size_t pos = 0;
  while (pos < arg->size() && (*arg)[pos] == '-') {
    size_t end = arg->find_first_of(" \t", pos);
    std::string word = arg->substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    if (options.size() + word.size() <= kOptionsMax) options += word;
    pos = end == std::string::npos ? arg->size() : arg->find_first_not_of(" \t", end);
    if (pos == std::string::npos) pos = arg->size();
  }
  arg->erase(0, pos);
  return options;
}

bool IsDirectory(const std::string& path) {
  platform::FileInfo info;
  return platform::GetFileInfo(path, &info) == platform::FileStatus::kOk &&
         info.kind == platform::FileKind::kDirectory;
}

std::string DirectoryOf(const std::string& path) {
  if (IsDirectory(path)) return path;
  size_t cut = path.find_last_of('\\');
  if (cut == std::string::npos) return path;
  std::string dir = path.substr(0, cut);
  if (dir.size() == 2 && dir[1] == ':') dir += '\\';
  return dir;
}
}  // namespace

void RFTPSComInterp::CmdList(std::string_view line) {
  ListCommand(line, false);
}
void RFTPSComInterp::CmdNlst(std::string_view line) {
  ListCommand(line, true);
}

void RFTPSComInterp::ListCommand(std::string_view line, bool names_only) {
  if (channel_.state() != DataState::kDataIdle) return Reply(kReplyListDataBusy);
  std::string arg(CommandArgument(line, 4).substr(0, 511));
  for (char& c : arg)
    if (c == '/') c = '\\';
  for (size_t p; (p = arg.find("%20")) != std::string::npos;) arg.replace(p, 3, " ");
  std::string options = TakeOptions(&arg);
  if (options.empty())
    options = names_only ? "e" : "al";
  else if (!names_only)
    options.push_back('l');
  std::string path;
  ResolveLinks(arg, Paths(), {}, &path);
  std::string dir = DirectoryOf(path);
  AccountQuery change;
  change.SetAux(dir);
  Query(change, TVRK_ChangeDir, SecurityPreset());
  if (change.Result == 0) return Reply(kReplyListPermissionDenied);
  ListingRequest request;
  request.directory = path;
  if (!arg.empty()) {
    size_t cut = path.find_last_of('\\');
    if (cut != std::string::npos) {
      request.directory = path.substr(0, cut + 1);
      request.mask = path.substr(cut + 1);
    }
  }
  request.options = options;
  FillListingAccount(&request.account);
  DirCacheHandle handle;
  ListDirectory(request, &handle);
  SendListing(&handle, dir, kReplyListOpening);
}

void RFTPSComInterp::SendListing(DirCacheHandle* handle, const std::string& dir,
                                 int opening_reply) {
  // The lines are the cache's own, shared: a hit copies and formats nothing.
  transfer_.SetListing(DirCacheLines(*handle));
  listing_opening_reply_ = opening_reply;
  if (!channel_.passive_mode()) {
    Reply(opening_reply);
    int rc = OpenActiveData();
    if (rc != WS_OK) {
      transfer_.SetListing(nullptr);
      return Reply(rc == WS_NoSocket ? kReplyListNoSockets : kReplyListCannotOpenData);
    }
  }
  transfer_.set_path(dir);
  channel_.set_state(DataState::kAwaitList);
  transfer_.BeginListing(platform::ProcessClock().MonotonicMs());
  channel_.ArmConnectTimeout(Server().packet_timeout);
  if (channel_.passive_mode()) OnDataConnected(WS_OK);
}

void RFTPSComInterp::FillListingAccount(ListingAccount* account) const {
  account->query.SetUserName(login_.user_name());
  account->query.HostIp = connection_.host_ip;
  account->query.SessionId = connection_.number;
  account->query.Result = SecurityPreset();
  if (!Server().security_off) account->ask = [](AccountQuery& q) { HandleAccountQuery(q); };
  account->home_dir = login_.home_dir();
  account->rel_paths = !Server().security_off && login_.relative_paths();
  account->hide_hidden = login_.hide_hidden();
  PathContext ctx = Paths();
  account->resolve_link = [ctx](const std::string& target) {
    std::string physical;
    ResolveLinks(target, ctx, {}, &physical);
    return physical;
  };
  account->client_view = [ctx](const std::string& physical) {
    return ClientViewPath(physical, ctx);
  };
}

void RFTPSComInterp::CmdAbor(std::string_view) {
  OnDataClosed(WS_Error);
  Reply(kReplyAborOkay);
}

}  // namespace tovrik
