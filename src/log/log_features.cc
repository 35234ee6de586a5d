#include "log/log_features.h"

#include "log/log_message.h"
#include "socket/rwin_socket.h"

namespace tovrik {

namespace {

bool AnyOn(const LogSettings& s, int type) {
  size_t i = RequireLogCategory(type);
  return s.screen[i] || s.file[i];
}

}  // namespace

LogFeatures FeaturesOf(const LogSettings& settings) {
  LogFeatures f;
  f.socket_trace = AnyOn(settings, LOG_DIRTY);
  f.host_name_lookup = AnyOn(settings, LOG_IP_NAME);
  f.client_check_messages = AnyOn(settings, LOG_CLIENT_CHECK);
  return f;
}

void SwitchSocketTrace(bool on) {
  // The socket tag only tells sockets apart inside the trace; the log line
  // carries the socket ID already.
  RWinSocket::SetTraceTarget(on, [](int, const std::string& line) { LogMessage(LOG_DIRTY, line); });
}

}  // namespace tovrik
