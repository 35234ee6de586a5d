#include "session/data_channel.h"

#include <cstdio>

#include "server/rftps_manager.h"
#include "server/session_registry.h"

namespace tovrik {

DataChannel::DataChannel(ServerSession* owner, platform::WindowHandle main_window)
    : owner_(owner), main_window_(main_window) {}

DataChannel::~DataChannel() {
  DropAll();
}

std::unique_ptr<RWinSocket> DataChannel::NewSocket() {
  auto socket = std::make_unique<RWinSocket>(main_window_, RFTPSManager::kMsgSessionSocket,
                                             RWinSocket::kKindTcp, 0);
  SessionRegistry::Get().RegisterSocket(socket->id(), owner_);
  return socket;
}

void DataChannel::Drop(std::unique_ptr<RWinSocket>& socket) {
  if (!socket) return;
  SessionRegistry::Get().UnregisterSocket(socket->id());
  socket.reset();
}

void DataChannel::UseDefaultTarget(const std::string& client_ip, uint16_t control_port) {
  target_address_ = client_ip;
  target_port_ = control_port;
  source_port_ = static_cast<uint16_t>(control_port - 1);
}

DataChannel::PortResult DataChannel::SetActiveTarget(std::string_view line,
                                                     const std::string& client_ip,
                                                     bool block_bounce) {
  int h[4], p[2];
  std::string text(line);
  int n =
      std::sscanf(text.c_str(), "%*5s %d,%d,%d,%d,%d,%d", &h[0], &h[1], &h[2], &h[3], &p[0], &p[1]);
  bool valid = n == 6;
  for (int v : {h[0], h[1], h[2], h[3], p[0], p[1]})
    if (valid && (v < 0 || v > 255)) valid = false;
  if (!valid) return PortResult::kSyntax;
  char address[16];
  std::snprintf(address, sizeof address, "%d.%d.%d.%d", h[0], h[1], h[2], h[3]);
  return SetExtendedTarget(address, static_cast<uint16_t>(p[0] * 256 + p[1]), client_ip,
                           block_bounce);
}

// Both families compare as text: the session's client address and the
// target are in the one form CanonicalAddressText gives.
DataChannel::PortResult DataChannel::SetExtendedTarget(const std::string& address, uint16_t port,
                                                       const std::string& client_ip,
                                                       bool block_bounce) {
  Drop(passive_);
  passive_mode_ = false;
  if (block_bounce && address != client_ip) {
    target_address_ = client_ip;
    return PortResult::kBounce;
  }
  target_address_ = address;
  target_port_ = port;
  return PortResult::kOk;
}

uint16_t DataChannel::OpenPassive(const std::string& local_ip,
                                  const std::optional<PassivePortRange>& range) {
  // A listener still open goes first, so that its ID leaves the registry.
  Drop(passive_);
  bool listening = false;
  if (range) {
    listening = ListenInRange(local_ip, *range);
  } else {
    passive_ = NewSocket();
    listening = passive_->Listen(0, false, local_ip.c_str()) == WS_OK;
  }
  if (!listening) {
    Drop(passive_);
    return 0;
  }
  passive_mode_ = true;
  return passive_->GetLocalPort();
}

// Tries the ports of the range in turn until one binds; every port of the
// range may be taken by other sessions at once.
bool DataChannel::ListenInRange(const std::string& local_ip, const PassivePortRange& range) {
  const uint32_t start = NextPassivePortStart(range);
  for (uint32_t step = 0; step < range.size(); ++step) {
    passive_ = NewSocket();
    const int rc = passive_->Listen(range.At(start, step), false, local_ip.c_str());
    if (rc == WS_OK) return true;
    Drop(passive_);
    if (rc != WS_PortUsed) return false;
  }
  return false;
}

int DataChannel::OpenActive(const std::string& local_ip, bool* used_any_port) {
  *used_any_port = false;
  Drop(data_);
  data_ = NewSocket();
  data_->SetLocalSpeedLimit(speed_limit_);
  int rc = data_->CallHost(target_address_.c_str(), target_port_, source_port_, local_ip.c_str());
  if (rc == WS_PortUsed || rc == WS_NoListen || rc == WS_Error) {
    // The fixed source port may be refused (below 1024 without the
    // privilege, or still in use): any source port will do.
    *used_any_port = true;
    Drop(data_);
    data_ = NewSocket();
    data_->SetLocalSpeedLimit(speed_limit_);
    rc = data_->CallHost(target_address_.c_str(), target_port_, 0, local_ip.c_str());
  }
  if (rc != WS_OK) Drop(data_);
  return rc;
}

bool DataChannel::AcceptPassive(int* status, const std::string& client_ip, bool block_bounce) {
  Drop(data_);
  data_ = NewSocket();
  if (*status == WS_OK) *status = data_->AcceptHost(*passive_);
  if (*status == WS_NoCaller) {
    Drop(data_);
    return false;
  }
  // Bounce protection also guards passive mode: only the control
  // connection's client may connect.
  if (*status == WS_OK && block_bounce && data_->GetPeerIP() != client_ip) {
    Drop(data_);
    return false;
  }
  data_->SetLocalSpeedLimit(speed_limit_);
  Drop(passive_);
  passive_mode_ = false;
  return true;
}

bool DataChannel::CanSendFromFile(bool ascii, bool regular_file) const {
  return !ascii && regular_file && speed_limit_ <= 0 && RWinSocket::SpeedLimit() <= 0 &&
         !(data_ && data_->TlsActive());
}

bool DataChannel::CanReceiveToFile() const {
  return speed_limit_ <= 0 && RWinSocket::SpeedLimit() <= 0 && !(data_ && data_->TlsActive());
}

void DataChannel::ArmConnectTimeout(int seconds) {
  if (passive_mode_ && passive_) {
    passive_->SetTimeOut(seconds, 0, 0, 0, 0, true);
    passive_->ResetTimeOut();
  } else if (data_) {
    data_->SetTimeOut(0, seconds, 0, 0, 0, true);
  }
}

void DataChannel::ArmTransferTimeouts(int seconds) {
  if (data_) data_->SetTimeOut(0, 0, seconds, seconds, 0, true);
}

}  // namespace tovrik
