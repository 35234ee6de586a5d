// What the file and directory commands share: resolving a path argument,
// asking the account store about a path, raising report events and sending
// directory-change message files.
#include "config/global_settings.h"
#include "paths/resolve_links.h"
#include "platform/files/config_path.h"
#include "server/server_state.h"
#include "session/messages/message_file_reader.h"
#include "session/rftps_com_interp.h"

namespace tovrik {

std::string RFTPSComInterp::ResolveArgument(std::string_view argument, bool devices) const {
  std::string physical;
  ResolveOptions options;
  options.reject_devices = devices;
  ResolveLinks(argument, Paths(), options, &physical);
  return physical;
}

bool RFTPSComInterp::MayAccess(uint32_t code, const std::string& physical) const {
  AccountQuery q;
  q.SetAux(physical);
  Query(q, code, Server().security_off ? 1 : 0);
  return q.Result != 0;
}

void RFTPSComInterp::RaiseFileEvent(int event, const std::string& aux, std::string_view aux2) {
  if (!hooks_.enabled()) return;
  hooks_.SetAux(aux);
  hooks_.SetAux2(aux2);
  hooks_.Raise(event);
}

bool RFTPSComInterp::SendDirMessageFile(const std::string& name) {
  if (name.empty()) return false;
  // A relative name is taken in the directory just changed to.
  std::string physical;
  ResolveOptions options;
  options.physical = true;
  ResolveLinks(platform::ConfigPathToWindows(name), Paths(), options, &physical);
  auto lines = ReadMessageFile(physical, kMessageFileLineMax);
  if (!lines) return false;
  for (const std::string& line : *lines) SendReply(ExpandSessionVariables("250-" + line));
  return true;
}

}  // namespace tovrik
