// Status codes of the socket layer, abort selectors and notification codes.
#pragma once

#include <cstdint>

#include "platform/net.h"

namespace tovrik {

enum WsStatus : int {
  WS_OK = 0,
  WS_Listening = 1,
  WS_Receiving = 2,
  WS_Sending = 3,
  WS_Connecting = 4,
  WS_Service = 5,
  WS_Closing = 6,
  WS_WrongType = 7,
  WS_NoSockLib = 8,
  WS_NoSocket = 9,
  WS_NoNetwork = 10,
  WS_NoNotify = 11,
  WS_PortUsed = 12,
  WS_NoCaller = 13,
  WS_NoListen = 14,
  WS_HostUnknown = 15,
  WS_Busy = 16,
  WS_NotCon = 17,
  WS_ConRefused = 18,
  WS_Reset = 19,
  WS_Error = 20,
  WS_TooLarge = 21,
  WS_UnknownIP = 22,
  WS_SoftClose = 23,
  WS_Closed = 24,
  WS_Timeout = 25,
  WS_More = 26,
  WS_Nothing = 27,
  WS_Aborted = 28,
  WS_TimerTick = 29,
  WS_Notify = 30,
  WS_TlsFailed = 31,  // the TLS handshake or a TLS record failed
};

// Operation codes carried in the high byte of a notification code.
enum WsOperation : int {
  WS_OP_LISTEN = 1,
  WS_OP_RECEIVE = 2,
  WS_OP_SEND = 3,
  WS_OP_CONNECT = 4,
  WS_OP_LOOKUP = 5,
  WS_OP_CLOSE = 6,
};

enum WsAbortType : int {
  WS_TYPE_ALL = 0,
  WS_TYPE_SEND = 1,
  WS_TYPE_REC = 2,
  WS_TYPE_CON = 3,
  WS_TYPE_SERV = 4,
  WS_TYPE_LIST = 5,
};

inline uint16_t MakeNotifyCode(int operation, int status) {
  return static_cast<uint16_t>(((operation & 0xff) << 8) | (status & 0xff));
}
inline int NotifyOperation(uint32_t code) {
  return static_cast<int>((code >> 8) & 0xff);
}
inline int NotifyStatus(uint32_t code) {
  return static_cast<int>(code & 0xff);
}

// "WS_OK" ... "WS_Notify"; any other value is "?????".
const char* WsStatusName(int status);
const char* WsAbortName(int selector);
// The stack's error mapped onto a status code (would-block is not mapped).
int MapNetError(platform::NetError error);

}  // namespace tovrik
