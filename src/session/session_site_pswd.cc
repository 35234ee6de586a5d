// SITE PSWD: a user changes the account's password.
#include "log/log_message.h"
#include "server/server_state.h"
#include "session/rftps_com_interp.h"
#include "session/site_arguments.h"

namespace tovrik {

namespace {
constexpr size_t kMinPasswordLength = 4;
constexpr int kMsgPasswordChanged = 2032;
}  // namespace

void RFTPSComInterp::SitePswd(const std::string& argument) {
  if (login_.anonymous()) {
    Reply(1182);
    return;
  }
  PasswordChange change;
  if (!ParsePasswordChange(argument, &change)) {
    Reply(1156);
    return;
  }
  const int32_t preset = SecurityPreset();
  AccountQuery verify;
  verify.SetAux(change.old_password, login_.raw_user());
  Query(verify, TVRK_VerifyPasswd, preset);
  if (verify.Result == 0) {
    Reply(1158);
    return;
  }
  if (change.new_password.size() < kMinPasswordLength) {
    Reply(1159);
    return;
  }
  AccountQuery store;
  store.SetAux(change.new_password);
  Query(store, TVRK_PassChange, preset);
  if (store.Result == 0) {
    Reply(1157);
    return;
  }
  Reply(1160);
  LogSession(LOG_SECURITY,
             FormatString(kMsgPasswordChanged, connection_.number, login_.user_name()));
}

}  // namespace tovrik
