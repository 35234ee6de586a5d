// SITE PSWD: a user changes the account's password.
#include "log/log_message.h"
#include "log/text_ids.h"
#include "server/server_state.h"
#include "session/rftps_com_interp.h"
#include "session/site_arguments.h"

namespace tovrik {

namespace {
constexpr size_t kMinPasswordLength = 4;
}  // namespace

void RFTPSComInterp::SitePswd(const std::string& argument) {
  if (login_.anonymous()) {
    Reply(kReplySitePswdAnonymous);
    return;
  }
  PasswordChange change;
  if (!ParsePasswordChange(argument, &change)) {
    Reply(kReplySitePswdSyntax);
    return;
  }
  const int32_t preset = SecurityPreset();
  AccountQuery verify;
  verify.SetAux(change.old_password, login_.raw_user());
  Query(verify, TVRK_VerifyPasswd, preset);
  if (verify.Result == 0) {
    Reply(kReplySitePswdOldMismatch);
    return;
  }
  if (change.new_password.size() < kMinPasswordLength) {
    Reply(kReplySitePswdTooShort);
    return;
  }
  AccountQuery store;
  store.SetAux(change.new_password);
  Query(store, TVRK_PassChange, preset);
  if (store.Result == 0) {
    Reply(kReplySitePswdCannotChange);
    return;
  }
  Reply(kReplySitePswdChanged);
  LogSession(LOG_SECURITY,
             FormatString(kLogPasswordChanged, connection_.number, login_.user_name()));
}

}  // namespace tovrik
