#include "extensions/rftp_event_stub.h"

#include <cstring>

#include "extensions/rftp_event_handler.h"
#include "util/ip_address.h"

namespace tovrik {

namespace {
template <size_t N>
void CopyField(char (&field)[N], std::string_view text) {
  size_t n = text.size() < N - 1 ? text.size() : N - 1;
  if (n > 0) std::memcpy(field, text.data(), n);
  std::memset(field + n, 0, N - n);
}
}  // namespace

RFTPEventStub::RFTPEventStub(uint32_t session_number, std::string_view client_ip,
                             std::string_view server_ip) {
  RFTPEventHandler* handler = RFTPEventHandler::Instance();
  enabled_ = handler != nullptr && handler->LoadedCount() > 0;
  record_.session = session_number;
  // The historical 16-byte fields keep their dotted IPv4 meaning; an IPv6
  // address would not fit and is carried only by the full-size fields.
  CopyField(record_.client_ip, LooksLikeIpv6(client_ip) ? std::string_view() : client_ip);
  CopyField(record_.server_ip, LooksLikeIpv6(server_ip) ? std::string_view() : server_ip);
  CopyField(record_.client_address, client_ip);
  CopyField(record_.server_address, server_ip);
}

void RFTPEventStub::SetUser(std::string_view user) {
  CopyField(record_.user, user);
}
void RFTPEventStub::SetAux(std::string_view aux) {
  CopyField(record_.aux, aux);
}
void RFTPEventStub::SetAux2(std::string_view aux2) {
  CopyField(record_.aux2, aux2);
}

void RFTPEventStub::SetTransfer(int32_t elapsed_ms, uint64_t bytes) {
  record_.elapsed_ms = elapsed_ms;
  record_.bytes = bytes > 0xffffffffu ? 0xffffffffu : static_cast<uint32_t>(bytes);
}

int RFTPEventStub::Raise(int event, int sub_code) {
  if (!enabled_) return 0;
  record_.event = event;
  record_.sub_code = sub_code;
  return RaiseAgain();
}

int RFTPEventStub::RaiseAgain() {
  RFTPEventHandler* handler = RFTPEventHandler::Instance();
  if (!enabled_ || handler == nullptr) return 0;
  // Each call gets a copy, so a plugin cannot corrupt the session's record.
  TovrikHookEvent copy = record_;
  copy.reply_text = nullptr;
  int result = handler->Dispatch(copy);
  reply_text_ = copy.reply_text ? copy.reply_text : "";
  copy.aux[sizeof copy.aux - 1] = '\0';
  returned_aux_ = copy.aux;
  return result;
}

bool RFTPEventStub::TakeParked(RCIEventStr* event) {
  if (parked_.empty()) return false;
  *event = parked_.front();
  parked_.pop_front();
  return true;
}

}  // namespace tovrik
