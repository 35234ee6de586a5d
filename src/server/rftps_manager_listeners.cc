// Opening, reporting and rebuilding the listening sockets.
#include <algorithm>

#include "log/log_message.h"
#include "log/string_table.h"
#include "log/text_ids.h"
#include "server/rftps_manager.h"
#include "server/server_state.h"

namespace tovrik {

void RFTPSManager::ReconcileListeners() {
  auto unwanted = [this](const Listener& l) {
    if (!homes_only_) return !l.address.empty();
    return std::none_of(ip_homes_.begin(), ip_homes_.end(),
                        [&](const RIPHomeStr& h) { return h.address == l.address; });
  };
  size_t before = listeners_.size();
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), unwanted),
                   listeners_.end());
  if (listeners_.size() != before) listeners_changed_ = true;
}

void RFTPSManager::SetConfiguredPort(uint16_t port) {
  configured_port_ = port;
  // A chosen number stays while a listener holds it, so that listeners
  // added later (a new IP home) answer on the same port.
  if (port != 0 || listeners_.empty()) port_ = port;
}

void RFTPSManager::RefreshListeners() {
  ReconcileListeners();
  pending_.clear();
  queued_.clear();
  if (listeners_.empty()) port_ = configured_port_;
  if (homes_only_ && ip_homes_.empty()) {
    LogMessage(LOG_PLAIN, LoadString(kLogNoHomeAddresses));
  } else {
    std::vector<std::string> wanted;
    if (homes_only_)
      for (const RIPHomeStr& h : ip_homes_) wanted.push_back(h.address);
    else
      wanted.push_back("");
    for (const std::string& address : wanted) {
      bool exists = std::any_of(listeners_.begin(), listeners_.end(),
                                [&](const Listener& l) { return l.address == address; });
      if (!exists) queued_.push_back(address);
    }
    StartQueuedListeners();
  }
  if (pending_.empty()) ReportListeners();
}

// While the port is still the system's to choose, listeners open one at a
// time: the first that binds fixes the number for all the others.
void RFTPSManager::StartQueuedListeners() {
  while (!queued_.empty() && (port_ != 0 || pending_.empty())) {
    std::string address = std::move(queued_.front());
    queued_.erase(queued_.begin());
    StartListener(address);
  }
}

void RFTPSManager::StartListener(const std::string& address) {
  listeners_changed_ = true;
  auto builder = std::make_unique<ListenerBuilder>(
      main_window_, kMsgListenerSocket, address, port_, false,
      [this, address](std::unique_ptr<RWinSocket> socket, int status) {
        OnListenerBuilt(address, std::move(socket), status);
      });
  ListenerBuilder* raw = builder.get();
  pending_.push_back(std::move(builder));
  raw->Start();
}

void RFTPSManager::OnListenerBuilt(const std::string& address, std::unique_ptr<RWinSocket> socket,
                                   int status) {
  // Keep the listeners in the order of the wanted addresses: homes first to
  // last, whatever order their retries finished in.
  auto done = std::find_if(pending_.begin(), pending_.end(),
                           [&](const auto& b) { return b->address() == address; });
  std::unique_ptr<ListenerBuilder> finished;
  if (done != pending_.end()) {
    finished = std::move(*done);
    pending_.erase(done);
  }
  if (socket) {
    if (port_ == 0) port_ = socket->GetLocalPort();
    listeners_.push_back(Listener{std::move(socket), address});
  } else {
    ReportListenFailure(address, status);
  }
  StartQueuedListeners();
  if (pending_.empty()) {
    std::stable_sort(listeners_.begin(), listeners_.end(),
                     [this](const Listener& a, const Listener& b) {
                       auto rank = [this](const std::string& addr) {
                         for (size_t i = 0; i < ip_homes_.size(); ++i)
                           if (ip_homes_[i].address == addr) return i;
                         return ip_homes_.size();
                       };
                       return rank(a.address) < rank(b.address);
                     });
    ReportListeners();
    if (Server().listeners_settled) Server().listeners_settled(listeners_.size());
  }
  // The builder is still on the stack of its own callback: it goes in a
  // later turn, and with the task should the loop end before that turn.
  std::shared_ptr<ListenerBuilder> later(std::move(finished));
  platform::EventLoop::Main()->PostTask([later] {});
}

void RFTPSManager::ReportListenFailure(const std::string& address, int status) {
  if (status == WS_PortUsed && !address.empty())
    LogMessage(LOG_PLAIN,
               FormatString(kLogAddressPortInUse, address, static_cast<unsigned>(port_)));
  else if (status == WS_PortUsed)
    LogMessage(LOG_PLAIN, FormatString(kLogPortInUse, static_cast<unsigned>(port_)));
  else if (status == WS_UnknownIP && !address.empty())
    LogMessage(LOG_PLAIN, FormatString(kLogAddressNotLocal, address));
  else
    LogMessage(LOG_PLAIN, LoadString(kLogNotListeningUnknown));
}

void RFTPSManager::ReportListeners() {
  if (listeners_changed_) {
    listeners_changed_ = false;
    for (const Listener& l : listeners_) {
      if (!l.address.empty()) {
        LogMessage(LOG_PLAIN,
                   FormatString(kLogListeningOn, static_cast<unsigned>(port_), l.address));
        continue;
      }
      std::vector<std::string> addresses;
      std::string first = l.socket->GetLocalIP(kMaxListedAddresses, &addresses);
      std::string list;
      if (!first.empty() && first != "0.0.0.0") {
        for (size_t i = 0; i < addresses.size(); ++i) list += (i ? ", " : "") + addresses[i];
        if (addresses.size() == kMaxListedAddresses) list += "...";
      } else {
        list = "?????";
      }
      LogMessage(LOG_PLAIN, FormatString(kLogServerOnlineAt, list, static_cast<unsigned>(port_)));
    }
  }
  SetOnline(Server().online);
  if (!listeners_.empty()) RunListeningStep();
}

void RFTPSManager::RunListeningStep() {
  if (!when_listening_) return;
  std::function<void()> step = std::move(when_listening_);
  when_listening_ = nullptr;
  step();
}

void RFTPSManager::RebuildListener(size_t index) {
  std::string address = listeners_[index].address;
  if (homes_only_)
    LogMessage(LOG_SYSTEM, FormatString(kLogListenerAtTrashed, address));
  else
    LogMessage(LOG_SYSTEM, LoadString(kLogListenerTrashed));
  listeners_.erase(listeners_.begin() + static_cast<std::ptrdiff_t>(index));
  // A trashed listener is rebuilt at once: first as it was, then with
  // address reuse; only when both fail is it given up.
  const char* bind_to = address.empty() ? nullptr : address.c_str();
  for (bool reuse : {false, true}) {
    auto socket =
        std::make_unique<RWinSocket>(main_window_, kMsgListenerSocket, RWinSocket::kKindTcp, 0);
    if (socket->Listen(port_, reuse, bind_to) == WS_OK) {
      listeners_.insert(listeners_.begin() + static_cast<std::ptrdiff_t>(index),
                        Listener{std::move(socket), address});
      return;
    }
  }
  LogMessage(LOG_SYSTEM,
             FormatString(kLogCannotCreateListener, address, static_cast<unsigned>(port_)));
  SetOnline(Server().online);
}

}  // namespace tovrik
