// Asynchronous name lookups.
#include <cstring>

#include "socket/rwin_socket.h"
#include "socket/socket_layer.h"
#include "util/dotted_address.h"

namespace tovrik {

namespace {
SocketLayer& L() {
  return SocketLayer::Get();
}
}  // namespace

int RWinSocket::DNSLookup(char* text, int size) {
  int rc = WS_OK;
  if (!L().initialised)
    rc = WS_NoSockLib;
  else if (lookup_pending_)
    rc = WS_Busy;
  else if (text == nullptr || *text == '\0' || size < 1)
    rc = WS_Error;
  if (rc == WS_OK) {
    lookup_internal_ = false;
    lookup_status_ = WS_Service;
    if (auto_restart_) elapsed_[kLookup] = 0;
    lookup_target_ = text;
    lookup_target_size_ = size;
    lookup_by_address_ = platform::EndpointFromText(text, 0).has_value();
    if (!lookup_buffer_) lookup_buffer_ = L().TakeLookupBuffer();
    lookup_request_ =
        platform::StartLookup(L().window, kMsgSocketService, text, lookup_by_address_);
    if (lookup_request_ != 0)
      lookup_pending_ = true;
    else
      rc = WS_Error;
  }
  Trace("Sock ID=%u DNSLookup(%s,%d) --> %s", id_, text ? text : "NULL", size, WsStatusName(rc));
  return rc;
}

void RWinSocket::LookupComplete(platform::NetError error) {
  std::string answer;
  platform::NetError result = error;
  platform::TakeLookupResult(lookup_request_, &answer, &result);
  lookup_status_ = MapNetError(result);
  if (lookup_status_ == WS_OK && lookup_target_ && lookup_target_size_ > 0) {
    size_t n = std::min(answer.size(), static_cast<size_t>(lookup_target_size_ - 1));
    std::memcpy(lookup_target_, answer.data(), n);
    lookup_target_[n] = '\0';
  }
  if (!lookup_internal_) Notify(WS_OP_LOOKUP, lookup_status_);
  lookup_pending_ = false;
  if (connect_after_lookup_) ConnectStep(true);
  connect_after_lookup_ = lookup_internal_ = false;
  OnSocketEvent(WS_OP_LOOKUP);
  if (auto_restart_) elapsed_[kLookup] = 0;
}

}  // namespace tovrik
