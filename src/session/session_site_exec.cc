// SITE EXEC: starts a program the account may run, without a shell and
// without waiting for it.
#include <cerrno>

#include "log/text_ids.h"
#include "platform/files/path_resolver.h"
#include "platform/spawn.h"
#include "session/rftps_com_interp.h"
#include "session/site_arguments.h"

namespace tovrik {

namespace {

// The host path of a physical path, also for a name that does not exist
// (the start then fails with its own error).
bool HostPath(const std::string& physical, std::string* host) {
  platform::ResolvedPath resolved;
  if (platform::ResolveHostPath(physical, &resolved) != platform::FileStatus::kOk) return false;
  *host = resolved.host;
  return true;
}

}  // namespace

void RFTPSComInterp::SiteExec(const std::string& argument) {
  ExecCommand command;
  if (!ParseExecCommand(argument, &command)) {
    Reply(kReplySiteExecSyntaxError);
    return;
  }
  const std::string program = ResolveArgument(command.program);
  if (!MayAccess(TVRK_ExecProg, program)) {
    Reply(kReplySiteExecPermissionDenied);
    return;
  }
  // The program starts in the session's current directory; the server's
  // own working directory stays where it is.
  std::string program_host, work_dir_host;
  if (!HostPath(program, &program_host) || !HostPath(login_.current_dir(), &work_dir_host)) {
    Reply(kReplySiteExecFailed, static_cast<unsigned>(ENOENT));
    return;
  }
  platform::SpawnResult started = platform::SpawnProgram(program_host, command.args, work_dir_host);
  if (!started.started) {
    Reply(kReplySiteExecFailed, static_cast<unsigned>(started.error));
    return;
  }
  Reply(kReplySiteExecOkay, static_cast<unsigned>(started.pid));
}

}  // namespace tovrik
