// Admission: from the accepted connection to the greeting (or the refusal).

#include "log/log_message.h"
#include "log/text_ids.h"
#include "server/match_ip_mask.h"
#include "server/rftps_manager.h"
#include "server/server_state.h"
#include "server/session_registry.h"
#include "session/rftps_com_interp.h"
#include "tovrik/hook_event.h"
#include "util/ascii_case.h"

namespace tovrik {

namespace {
// Seconds the reverse name lookup may take; it is passed as the fifth time-out value when the
// lookup is started.
constexpr int kLookupTimeoutSeconds = 60;
// The same WS_Nothing value sits in both the upper and the lower byte of the notification code
// posted once the session is admitted.
constexpr uint32_t kStartNotification = (WS_Nothing << 8) | WS_Nothing;
}  // namespace

void RFTPSComInterp::StartAdmission() {
  const int32_t preset = SecurityPreset();
  AccountQuery connect;
  connect.SetAux(connection_.client_ip);
  Query(connect, TVRK_Connect, preset);
  AccountQuery log_ip;
  log_ip.SetAux(connection_.client_ip);
  Query(log_ip, TVRK_LogClientIP, preset);
  // A zero result from the log-client-IP query turns off command logging for this session.
  if (log_ip.Result == 0) session_logging_ = false;
  LogSession(LOG_SECURITY, FormatString(kLogConnected, connection_.number, connection_.client_ip,
                                        connection_.local_ip));
  hooks_.Raise(TOVRIK_HOOK_CONNECTED);
  // A name lookup is done here only when the IP masks ask for names and security is on; if the
  // lookup cannot be started, admission goes on at once without a name.
  if (ProcessIpMaskFlags().resolve_names && !Server().security_off) {
    control_->SetTimeOut(0, 0, 0, 0, kLookupTimeoutSeconds, true);
    // The buffer is seeded with the client address, and OnLookupDone reads the resolved name back
    // from the same buffer.
    std::snprintf(connection_.host_name, sizeof connection_.host_name, "%s",
                  connection_.client_ip.c_str());
    if (control_->DNSLookup(connection_.host_name, sizeof connection_.host_name) == WS_OK) {
      state_ = SessionState::kResolvingName;
      return;
    }
  }
  Admit();
}

// This handler serves both the lookup started during admission and the lookup Admit starts for
// logging only; only the first arrives in kResolvingName, so Admit is never run twice.
void RFTPSComInterp::OnLookupDone(int status) {
  if (status == WS_OK) {
    connection_.host_name_known = true;
    std::string upper = UpperCase(connection_.host_name);
    if (Server().ip_names_logged)
      LogSession(LOG_IP_NAME, FormatString(kLogIpName, connection_.number, upper));
    NotifySessionChange(kNoticeHostNameKnown, connection_.number);
    hooks_.SetAux(connection_.host_name);
    hooks_.Raise(TOVRIK_HOOK_HOST_NAME_FOUND);
  }
  if (state_ == SessionState::kResolvingName) Admit();
}

void RFTPSComInterp::Admit() {
  // Leaving kResolvingName before anything else means a later lookup completion only records and
  // logs the name.
  if (state_ == SessionState::kResolvingName) state_ = SessionState::kNotLoggedIn;
  AccountQuery access;
  access.SetAux(connection_.client_ip, connection_.KnownHostName());
  Query(access, TVRK_IPAccess, SecurityPreset());
  // A zero result refuses the address: the connection is dropped with no reply, and the hook gets
  // the host name only if it was resolved.
  if (access.Result == 0) {
    RequestDestruction();
    LogSession(LOG_SECURITY, FormatString(kLogConnectionDenied, connection_.client_ip));
    hooks_.SetAux(connection_.host_name_known ? connection_.host_name : "");
    hooks_.Raise(TOVRIK_HOOK_ADDRESS_REFUSED);
    return;
  }
  control_->SetTimeOut(0, 0, 300, 180, 0, !Server().block_anti_timeout);
  // Both line buffers must exist before any Reply; if either cannot be set up, the connection is
  // dropped silently.
  if (control_->InitSendLine(kLineBuffer) != WS_OK ||
      control_->InitRecLine(kLineBuffer, 1) != WS_OK) {
    RequestDestruction();
    return;
  }
  // When the server is offline or about to exit, the client still gets a reason before the session
  // closes; otherwise a notification for the control socket is posted to the manager window.
  if (!Server().online) {
    Reply(kCloseServerUnavailable);
    CloseSession();
  } else if (Server().exit_pending) {
    Reply(kCloseServerGoingDown);
    CloseSession();
  } else {
    platform::EventLoop::Main()->PostUnbounded(main_window_, RFTPSManager::kMsgSessionSocket,
                                               kStartNotification, control_->id());
  }
  // This lookup only feeds the name log, because admission did not wait for a name.
  if (Server().ip_names_logged && !ProcessIpMaskFlags().resolve_names) {
    std::snprintf(connection_.host_name, sizeof connection_.host_name, "%s",
                  connection_.client_ip.c_str());
    control_->DNSLookup(connection_.host_name, sizeof connection_.host_name);
  }
  Arm(kTickMs);
}

// Returns true when the login may proceed. A server-wide max_users below zero means no limit. The
// server limit is passed only when the registry holds more sessions than max_users, and an
// AlwaysLogin answer with a non-empty Aux lifts it. The per-account limit in MaxUsers' Aux works
// like this: 0 refuses every login, a negative number means no limit, and 2 refuses once three
// matching sessions are counted.
bool RFTPSComInterp::CheckUserLimit() {
  SessionRegistry& registry = SessionRegistry::Get();
  const int32_t preset = SecurityPreset();
  bool refused = false;
  std::string which;
  int limit = Server().max_users;
  if (limit >= 0 && limit < registry.size()) {
    AccountQuery always;
    Query(always, TVRK_AlwaysLogin, preset);
    refused = !(always.Result != 0 && always.Aux[0] != '\0');
  }
  if (!refused) {
    AccountQuery max;
    Query(max, TVRK_MaxUsers, preset);
    if (max.Result != 0 && max.Aux[0] != '\0') {
      int per_account = std::atoi(max.Aux);
      // When HostIp is set, only sessions of this user from this host are counted.
      int count =
          registry.CountSessions(login_.user_name(), max.HostIp != 0 ? connection_.host_ip : 0);
      if (per_account == 0 || (per_account > 0 && count > per_account)) {
        refused = true;
        which = login_.user_name();
      }
    }
  }
  // On refusal, `which` names the user only for the per-account limit and stays empty for the
  // server-wide one.
  if (!refused) return true;
  LogSession(LOG_SYSTEM, FormatString(kLogTooManyUsers, connection_.number, which));
  hooks_.Raise(TOVRIK_HOOK_TOO_MANY_USERS);
  ForgetUser();
  Reply(kCloseTooManyUsers);
  CloseSession();
  return false;
}

}  // namespace tovrik
