/*
 * Decides whether exit asks first, words the question, and maps each answer to a choice, a log
 * text and the new exit-pending state.
 */
#include "console/exit_dialog.h"

#include "log/string_table.h"
#include "log/text_ids.h"

namespace tovrik {

bool ExitDialogApplies(const ExitAskingFlags& flags, int sessions) {
  if (flags.exit_without_asking || flags.start_hidden || flags.auto_start_active) return false;
  return sessions > 0;
}

std::string ExitDialogText(int sessions) {
  return FormatString(sessions == 1 ? kBoxExitOneUserLoggedIn : kBoxExitUsersLoggedIn, sessions);
}

// Cancel logs only when an exit was pending, and OK with wait logs only when none was. OK without
// wait keeps `pending` as it was.
ExitDecision DecideExitAnswer(bool ok, bool wait, bool pending) {
  if (!ok) return {ExitChoice::kStay, pending ? kLogExitCanceled : 0, false};
  if (wait) return {ExitChoice::kWaitForUsers, pending ? 0 : kLogExitPending, true};
  return {ExitChoice::kExitNow, 0, pending};
}

}  // namespace tovrik
