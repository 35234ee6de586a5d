#include "socket/ws_status.h"

namespace tovrik {

namespace {
constexpr const char* kStatusNames[] = {
    "WS_OK",          "WS_Listening", "WS_Receiving", "WS_Sending",    "WS_Connecting",
    "WS_Service",     "WS_Closing",   "WS_WrongType", "WS_NoSockLib",  "WS_NoSocket",
    "WS_NoNetwork",   "WS_NoNotify",  "WS_PortUsed",  "WS_NoCaller",   "WS_NoListen",
    "WS_HostUnknown", "WS_Busy",      "WS_NotCon",    "WS_ConRefused", "WS_Reset",
    "WS_Error",       "WS_TooLarge",  "WS_UnknownIP", "WS_SoftClose",  "WS_Closed",
    "WS_Timeout",     "WS_More",      "WS_Nothing",   "WS_Aborted",    "WS_TimerTick",
    "WS_Notify",      "WS_TlsFailed",
};

constexpr const char* kAbortNames[] = {"WS_TYPE_ALL", "WS_TYPE_SEND", "WS_TYPE_REC",
                                       "WS_TYPE_CON", "WS_TYPE_SERV", "WS_TYPE_LIST"};

struct NetErrorStatus {
  platform::NetError error;
  int status;
};
constexpr NetErrorStatus kErrorMap[] = {
    {platform::NetError::kOk, WS_OK},
    {platform::NetError::kNetDown, WS_NoNetwork},
    {platform::NetError::kAddrInUse, WS_PortUsed},
    {platform::NetError::kNotSocket, WS_NoSocket},
    {platform::NetError::kNoBuffers, WS_NoSocket},
    {platform::NetError::kInvalid, WS_NoListen},
    {platform::NetError::kHostNotFound, WS_HostUnknown},
    {platform::NetError::kConnRefused, WS_ConRefused},
    {platform::NetError::kTimedOut, WS_Timeout},
    {platform::NetError::kConnAborted, WS_NotCon},
    {platform::NetError::kNotConnected, WS_NotCon},
    {platform::NetError::kConnReset, WS_Reset},
    {platform::NetError::kMessageSize, WS_TooLarge},
    {platform::NetError::kAddrNotAvail, WS_UnknownIP},
};
}  // namespace

const char* WsStatusName(int status) {
  if (status < 0 || status > WS_TlsFailed) return "?????";
  return kStatusNames[status];
}

const char* WsAbortName(int selector) {
  if (selector < 0 || selector > WS_TYPE_LIST) return "?????";
  return kAbortNames[selector];
}

int MapNetError(platform::NetError error) {
  for (const NetErrorStatus& m : kErrorMap)
    if (m.error == error) return m.status;
  return WS_Error;
}

}  // namespace tovrik
