// MDTM: a file's modification time in the server's local time, or, with a
// time stamp before the path, setting it.
#include <cstdio>

#include "listing/dir_cache.h"
#include "log/text_ids.h"
#include "platform/clock.h"
#include "platform/files/file.h"
#include "platform/files/file_info.h"
#include "platform/time_zone.h"
#include "session/command_table.h"
#include "session/mdtm_argument.h"
#include "session/rftps_com_interp.h"

namespace tovrik {

namespace {

constexpr size_t kWordColumn = 4;
constexpr size_t kArgumentMax = 511;
constexpr int64_t kFutureToleranceSeconds = 900;

// The local time the stamp names: a stamp with a zone offset is moved from
// that zone into the server's; without one it is local already.
platform::CivilTime LocalStamp(const MdtmArgument& a, time_t now) {
  int32_t bias = 0;
  if (!a.has_zone || !platform::TimeZoneBiasMinutes(now, &bias)) return a.stamp;
  const int64_t minutes = static_cast<int64_t>(a.zone_minutes) + bias;
  return platform::UtcSecondsToCivil(platform::CivilToUtcSeconds(a.stamp) - minutes * 60);
}

bool InFuture(const platform::CivilTime& local, time_t now) {
  platform::CivilTime now_local;
  if (!platform::ToLocalCivil(now, &now_local)) return false;
  return platform::CivilToUtcSeconds(local) >
         platform::CivilToUtcSeconds(now_local) + kFutureToleranceSeconds;
}

}  // namespace

void RFTPSComInterp::CmdMdtm(std::string_view line) {
  std::string_view argument = CommandArgument(line, kWordColumn).substr(0, kArgumentMax);
  if (argument.empty()) {
    Reply(kReplyMdtmSyntaxError);
    return;
  }
  const MdtmArgument parsed = ParseMdtmArgument(argument);
  std::string path = ResolveArgument(parsed.path);
  if (!MayAccess(parsed.set_form ? TVRK_WriteFile : TVRK_ListDir, path)) {
    Reply(kReplyMdtmPermissionDenied);
    return;
  }
  if (!platform::IsExistingDirectory(path) && !platform::IsExistingFile(path)) {
    Reply(kReplyMdtmNoSuchFile, ClientView(path));
    return;
  }
  if (parsed.set_form)
    MdtmSet(path, argument);
  else
    MdtmQuery(path);
}

void RFTPSComInterp::MdtmQuery(const std::string& physical) {
  platform::FileInfo info;
  platform::CivilTime t;
  if (platform::GetFileInfo(physical, &info) != platform::FileStatus::kOk ||
      !platform::ToLocalCivil(static_cast<time_t>(info.write_time), &t)) {
    Reply(kReplyMdtmTimeUnknown, ClientView(physical));
    return;
  }
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  Reply(kReplyMdtmValue, std::string(stamp));
}

void RFTPSComInterp::MdtmSet(const std::string& physical, std::string_view argument) {
  platform::OpenMode mode;
  mode.access = platform::kAccessWrite;
  mode.share = platform::kShareRead;
  platform::File file;
  if (platform::File::Open(physical, mode, &file) != platform::FileStatus::kOk) {
    Reply(kReplyMdtmNoSuchFile, ClientView(physical));
    return;
  }
  const time_t now = platform::ProcessClock().WallTime();
  const platform::CivilTime local = LocalStamp(ParseMdtmArgument(argument), now);
  if (InFuture(local, now)) {
    Reply(kReplyMdtmInFuture);
    return;
  }
  time_t instant = 0;
  if (!platform::FromLocalCivil(local, &instant) ||
      file.SetTimes(instant, instant) != platform::FileStatus::kOk) {
    Reply(kReplyMdtmCannotSet, ClientView(physical));
    return;
  }
  DirCacheInvalidate(physical);
  Reply(kReplyMdtmSetOkay);
}

}  // namespace tovrik
