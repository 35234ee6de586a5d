// What the file and directory commands share: resolving a path argument,
// asking the account store about a path and raising report events.
#include "paths/resolve_links.h"
#include "server/server_state.h"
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
  Query(q, code, SecurityPreset());
  return q.Result != 0;
}

void RFTPSComInterp::RaiseFileEvent(int event, const std::string& aux, std::string_view aux2) {
  if (!hooks_.enabled()) return;
  hooks_.SetAux(aux);
  hooks_.SetAux2(aux2);
  hooks_.Raise(event);
}

}  // namespace tovrik
