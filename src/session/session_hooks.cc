// Pre-command hook events and the continuation of a postponed command.
#include "config/global_settings.h"
#include "session/rftps_com_interp.h"

namespace tovrik {

PathContext RFTPSComInterp::Paths() const {
  return MakePathContext(login_.home_dir(), login_.current_dir(), login_.relative_paths(),
                         ProcessGlobalSettings());
}

bool RFTPSComInterp::PreCommandHook(int event, PendingAction action, std::string* aux,
                                    std::string_view aux2) {
  if (!hooks_.enabled()) return true;
  hooks_.SetAux(*aux);
  hooks_.SetAux2(aux2);
  int verdict = hooks_.Raise(event);
  if (verdict == TOVRIK_HOOK_REFUSE) {
    SendTextLines(hooks_.reply_text());
    return false;
  }
  if (verdict == TOVRIK_HOOK_POSTPONE) {
    state_ = SessionState::kWaitingForHook;
    pending_ = action;
    pending_aux_ = *aux;
    return false;
  }
  if (action != PendingAction::kSite) *aux = hooks_.returned_aux();
  return true;
}

}  // namespace tovrik
