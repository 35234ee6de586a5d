// What the session tells the user information window, and the operator's
// kill.
#include "platform/clock.h"
#include "session/rftps_com_interp.h"
#include "util/ascii_case.h"

namespace tovrik {

namespace {

constexpr size_t kTextMax = 512;

const char* StateName(SessionState state) {
  switch (state) {
    case SessionState::kNotLoggedIn:
      return "not logged in";
    case SessionState::kResolvingName:
      return "resolving its name";
    case SessionState::kUserGiven:
      return "user name given";
    case SessionState::kLoggedIn:
    case SessionState::kRenamePending:
    case SessionState::kRestartPending:
      return "logged in";
    case SessionState::kWaitingForHook:
      return "waiting for an event hook";
    case SessionState::kClosing:
      return "closing";
  }
  return "";
}

}  // namespace

TransferActivity RFTPSComInterp::Activity() const {
  switch (channel_.state()) {
    case DataState::kAwaitSend:
      return TransferActivity::kConnectingSend;
    case DataState::kAwaitReceive:
      return TransferActivity::kConnectingReceive;
    case DataState::kAwaitList:
      return TransferActivity::kConnectingList;
    case DataState::kSendingFile:
      return TransferActivity::kSending;
    case DataState::kReceivingFile:
      return TransferActivity::kReceiving;
    case DataState::kSendingList:
      return TransferActivity::kListing;
    default:
      return TransferActivity::kNone;
  }
}

std::string RFTPSComInterp::Description() const {
  std::string text = login_.user_name().empty() ? "No user" : "User " + login_.user_name();
  if (login_.anonymous()) text += " (anonymous)";
  text += " from " + connection_.client_ip;
  if (connection_.host_name_known) text += " (" + std::string(connection_.host_name) + ")";
  text += " on " + connection_.local_ip + ", ";
  text += StateName(state_);
  if (transfer_.ascii())
    text += ", ASCII";
  else
    text += ", BINARY";
  return text.substr(0, kTextMax);
}

SessionReport RFTPSComInterp::Report() const {
  SessionReport r;
  const int64_t now_ms = platform::ProcessClock().MonotonicMs();
  r.connect_wall_time = connection_.connect_wall_time;
  r.user_name = login_.user_name();
  r.client_address = connection_.client_ip;
  r.activity = Activity();
  const bool moving = r.activity == TransferActivity::kSending ||
                      r.activity == TransferActivity::kReceiving ||
                      r.activity == TransferActivity::kListing;
  // What the socket already took of the block in flight counts too.
  if (moving) r.transfer_bytes = transfer_.bytes() + transfer_.buffered();
  if (r.activity == TransferActivity::kSending) {
    r.file_size = transfer_.file_size();
    r.download_rate = r.transfer_bytes * 1000 / transfer_.ElapsedMs(now_ms);
  }
  r.current_path = FoldCase(ClientView(login_.current_dir()));
  r.connected_seconds = (now_ms - connection_.connect_ms) / 1000;
  r.idle_seconds = control_->IdleSeconds();
  if (r.activity != TransferActivity::kNone) {
    const RWinSocket* data = channel_.data();
    r.bytes_last_second = data != nullptr ? data->BytesLastSecond() : 0;
  }
  r.description = Description();
  r.bytes_down = stats_.bytes_retrieved();
  r.bytes_up = stats_.bytes_stored();
  if (r.activity == TransferActivity::kSending) r.bytes_down += r.transfer_bytes;
  if (r.activity == TransferActivity::kReceiving) r.bytes_up += r.transfer_bytes;
  const bool file_transfer = r.activity == TransferActivity::kSending ||
                             r.activity == TransferActivity::kReceiving ||
                             r.activity == TransferActivity::kConnectingSend ||
                             r.activity == TransferActivity::kConnectingReceive;
  r.path_or_command =
      FoldCase(file_transfer ? ClientView(transfer_.path()) : last_command_).substr(0, kTextMax);
  return r;
}

void RFTPSComInterp::KillByOperator() {
  killed_by_server_ = true;
  RequestDestruction();
}

}  // namespace tovrik
