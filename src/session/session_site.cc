// SITE: the hook's say, then the subcommand; SET TRANSFERPROGRESS and ZONE.

#include "log/text_ids.h"
#include "platform/clock.h"
#include "platform/time_zone.h"
#include "session/command_table.h"
#include "session/rftps_com_interp.h"
#include "tovrik/hook_event.h"
#include "util/ascii_case.h"

namespace tovrik {

namespace {

constexpr size_t kWordColumn = 4;
constexpr size_t kArgumentMax = 511;

using SiteHandler = void (RFTPSComInterp::*)(const std::string& argument);

struct SiteCommand {
  std::string_view word;
  SiteHandler handler;
};

constexpr std::string_view kProgressOn = "SET TRANSFERPROGRESS ON";
constexpr std::string_view kProgressOff = "SET TRANSFERPROGRESS OFF";

}  // namespace

void RFTPSComInterp::CmdSite(std::string_view line) {
  std::string argument(CommandArgument(line, kWordColumn).substr(0, kArgumentMax));
  if (PreCommandHook(TOVRIK_HOOK_BEFORE_SITE, PendingAction::kSite, &argument))
    ContinueSite(argument);
}

void RFTPSComInterp::ContinueSite(const std::string& argument) {
  // Compared in this order, each over its own length.
  static constexpr SiteCommand kCommands[] = {
      {"PSWD", &RFTPSComInterp::SitePswd}, {"EXEC", &RFTPSComInterp::SiteExec},
      {"SET", &RFTPSComInterp::SiteSet},   {"INDEX", &RFTPSComInterp::SiteIndex},
      {"ZONE", &RFTPSComInterp::SiteZone}, {"HELP", &RFTPSComInterp::SiteHelp},
  };
  for (const SiteCommand& c : kCommands) {
    if (StartsWithIgnoringCase(argument, c.word)) {
      (this->*c.handler)(argument);
      return;
    }
  }
  Reply(kReplySiteUnsupported);
}

void RFTPSComInterp::SiteSet(const std::string& argument) {
  if (StartsWithIgnoringCase(argument, kProgressOn)) {
    transfer_.set_progress_replies(true);
    Reply(kReplySiteProgressOn);
  } else if (StartsWithIgnoringCase(argument, kProgressOff)) {
    transfer_.set_progress_replies(false);
    Reply(kReplySiteProgressOff);
  } else {
    Reply(kReplySiteUnsupported);
  }
}

void RFTPSComInterp::SiteHelp(const std::string&) {
  for (int id : {kReplySiteHelpHeader, kReplySiteHelpRow, kReplySiteHelpOkay}) Reply(id);
}

void RFTPSComInterp::SiteZone(const std::string&) {
  int32_t bias = 0;
  if (!platform::TimeZoneBiasMinutes(platform::ProcessClock().WallTime(), &bias)) {
    Reply(kReplySiteZoneUnknown);
    return;
  }
  Reply(kReplySiteZoneOffset, static_cast<long>(-bias));
}

}  // namespace tovrik
