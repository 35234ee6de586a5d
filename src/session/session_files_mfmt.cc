// MFMT: sets a file's or directory's modification time from a UTC time
// (RFC 3659 times), where MDTM's set form takes the server's local time.
#include "listing/machine_facts.h"
#include "log/text_ids.h"
#include "platform/files/file_info.h"
#include "session/command_table.h"
#include "session/mfmt_argument.h"
#include "session/rftps_com_interp.h"

namespace tovrik {

namespace {
constexpr size_t kWordColumn = 4;
constexpr size_t kArgumentMax = 511;
}  // namespace

void RFTPSComInterp::CmdMfmt(std::string_view line) {
  MfmtArgument parsed;
  if (!ParseMfmtArgument(CommandArgument(line, kWordColumn).substr(0, kArgumentMax), &parsed))
    return Reply(kReplyMfmtSyntaxError);
  const std::string path = ResolveArgument(parsed.path);
  if (!MayAccess(TVRK_WriteFile, path)) return Reply(kReplyMfmtPermissionDenied);
  if (!platform::IsExistingFile(path) && !platform::IsExistingDirectory(path))
    return Reply(kReplyMfmtNoSuchFile, ClientView(path));
  if (platform::SetFileTimes(path, parsed.utc_seconds, parsed.utc_seconds) !=
      platform::FileStatus::kOk) {
    return Reply(kReplyMfmtCannotSet, ClientView(path));
  }
  Reply(kReplyMfmtOkay, UtcTimeStamp(parsed.utc_seconds), ClientView(path));
}

}  // namespace tovrik
