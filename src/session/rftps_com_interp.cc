// Construction, destruction and the routing of socket notifications.
#include "session/rftps_com_interp.h"

#include "log/log_message.h"
#include "log/text_ids.h"
#include "platform/clock.h"
#include "platform/time_zone.h"
#include "server/rftps_manager.h"
#include "server/server_state.h"
#include "server/session_registry.h"
#include "session/recent_uploads.h"
#include "session/socket_options.h"
#include "tovrik/hook_event.h"
#include "util/dotted_address.h"

namespace tovrik {

namespace {
int LocalHour(time_t t) {
  platform::CivilTime local;
  return platform::ToLocalCivil(t, &local) ? local.hour : 0;
}

ConnectionInfo NewConnectionInfo(const RWinSocket& control) {
  ConnectionInfo info;
  info.number = Server().counters.next_session_number++;
  info.client_ip = control.GetPeerIP();
  info.local_ip = control.GetLocalIP();
  if (auto address = ParseDottedAddress(info.local_ip, OctetDigits::kAtMostThree))
    info.host_ip = *address;
  info.connect_ms = platform::ProcessClock().MonotonicMs();
  info.connect_wall_time = platform::ProcessClock().WallTime();
  return info;
}
}  // namespace

RFTPSComInterp::RFTPSComInterp(std::unique_ptr<RWinSocket> control,
                               platform::WindowHandle main_window)
    : connection_(NewConnectionInfo(*control)),
      main_window_(main_window),
      control_(std::move(control)),
      channel_(this, main_window),
      hooks_(connection_.number, connection_.client_ip, connection_.local_ip) {
  ApplyServerSocketOptions(*control_);
  // Replies go out one short line at a time; waiting for the client's
  // delayed acknowledgement would hold each "226" back by about 40 ms.
  // SocketNoNagle=OFF still leaves the stack's default in place.
  if (Server().socket_options.no_nagle == -1) control_->SetSocketOption(platform::kOptNoDelay, 1);
  channel_.UseDefaultTarget(connection_.client_ip, control_->GetLocalPort());
  // A connection of the implicit-TLS port comes with TLS started: its data
  // connections are private unless the client asks otherwise.
  if (control_->TlsActive()) tls_.pbsz_given = tls_.private_data = true;
  ServerCounters& c = Server().counters;
  ++c.sessions;
  if (c.start_time <= 0) c.start_time = 315550800;
  CountConnectionHour(LocalHour(platform::ProcessClock().WallTime()));
  SessionRegistry::Get().RegisterSocket(control_->id(), this);
  RecentUploads::Get().StartSweep();  // armed once, with the first session
  StartAdmission();
}

RFTPSComInterp::~RFTPSComInterp() {
  Disarm();
  // Nobody is left to read a reply; the transfer still ends with its log
  // line, counters, ratio, quota and hook event.
  EndTransferAsFailed(true);
  int64_t connected_s = (platform::ProcessClock().MonotonicMs() - connection_.connect_ms) / 1000;
  std::string closing = FormatString(kLogClosingConnection, connection_.number);
  if ((state_ == SessionState::kLoggedIn || state_ == SessionState::kClosing) &&
      !login_.user_name().empty()) {
    closing +=
        FormatString(kLogClosingForUser, login_.user_name(), static_cast<int>(connected_s / 3600),
                     static_cast<int>(connected_s / 60 % 60), static_cast<int>(connected_s % 60));
  }
  LogSession(LOG_SECURITY, closing);
  hooks_.record().elapsed_ms = static_cast<int32_t>(connected_s);
  hooks_.Raise(TOVRIK_HOOK_CLOSING);
  AccountQuery q;
  Query(q, TVRK_Close, SecurityPreset());
  if (login_.anonymous()) --Server().counters.anonymous_sessions;
  --Server().counters.sessions;
  SessionRegistry::Get().UnregisterSocket(control_->id());
}

void RFTPSComInterp::Query(AccountQuery& q, uint32_t code, int32_t preset) const {
  q.Code = code;
  q.Result = preset;
  q.SetUserName(login_.user_name());
  q.HostIp = connection_.host_ip;
  q.SessionId = connection_.number;
  HandleAccountQuery(q);
}

int32_t RFTPSComInterp::SecurityPreset() const {
  return Server().security_off ? 1 : 0;
}

void RFTPSComInterp::LogSession(int type, const std::string& text) const {
  if (session_logging_) LogMessage(type, text);
}

void RFTPSComInterp::RequestDestruction() {
  if (destruction_requested_) return;
  destruction_requested_ = true;
  platform::EventLoop* loop = platform::EventLoop::Main();
  // Destruction must never be lost: the unbounded queue takes it.
  if (loop)
    loop->PostUnbounded(main_window_, RFTPSManager::kMsgDestroySession, connection_.number, 0);
}

void RFTPSComInterp::OnSessionSocketEvent(uint32_t socket_id, int operation, int status) {
  if (state_ == SessionState::kWaitingForHook) {
    hooks_.Park(RCIEventStr{socket_id, operation, status});
    return;
  }
  if (channel_.moving_file()) control_->ResetTimeOut();
  if (channel_.IsDataSocket(socket_id)) {
    OnDataSocket(operation, status);
  } else if (channel_.IsPassiveSocket(socket_id)) {
    if (operation == WS_OP_LISTEN) OnDataConnected(status);
  } else if (socket_id == control_->id()) {
    OnControlSocket(operation, status);
  }
}

void RFTPSComInterp::OnControlSocket(int operation, int status) {
  if (operation == WS_Nothing && status == WS_Nothing) {
    SendGreeting();
    return;
  }
  switch (operation) {
    case WS_OP_RECEIVE:
    case WS_OP_SEND:
      if (status == WS_OK) {
        if (operation == WS_OP_RECEIVE)
          OnControlLine();
        else
          FlushReplies();
      } else if (status == WS_Timeout) {
        OnControlTimeout();
      } else {
        if (status == WS_TlsFailed) LogTlsFailure(*control_);
        RequestDestruction();
      }
      break;
    case WS_OP_CLOSE:
      if (status == WS_TlsFailed) LogTlsFailure(*control_);
      RequestDestruction();
      break;
    case WS_OP_LOOKUP:
      OnLookupDone(status);
      break;
    default:
      break;
  }
}

void RFTPSComInterp::OnControlTimeout() {
  Reply(kCloseTimedOut);
  CloseSession();
  LogSession(LOG_SECURITY, FormatString(kLogConnectionTimedOut, connection_.number));
  hooks_.Raise(TOVRIK_HOOK_TIMED_OUT);
}

void RFTPSComInterp::ResumeAfterHook(uint32_t number) {
  if (number != connection_.number || state_ != SessionState::kWaitingForHook) return;
  int verdict = hooks_.RaiseAgain();
  state_ = SessionState::kLoggedIn;
  PendingAction action = pending_;
  pending_ = PendingAction::kNone;
  if (verdict == TOVRIK_HOOK_REFUSE)
    SendTextLines(hooks_.reply_text());
  else
    RunPendingAction(action);
  RCIEventStr parked;
  while (state_ != SessionState::kWaitingForHook && hooks_.TakeParked(&parked))
    OnSessionSocketEvent(parked.socket_id, parked.operation, parked.status);
}

}  // namespace tovrik
