// The messages of the main window (RFTPSWindow): their numbers, what each
// carries, whether it is sent (the sender waits for the handler: messages
// that carry a record or a text to be read or answered) or posted (a request
// handled later in order), and the StatusUpdate record.
//
// Header only, so that components below the console (server, sessions,
// socket trace) can use the numbers, the record and DeliverToConsole without
// linking the console library.
//
// Thread rules: DeliverToConsole follows EventLoop's: posting works from any
// thread; sending from another thread waits for the main thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/event_loop.h"

namespace tovrik {

// WM_USER (1024) and up. Parameters are (wparam, lparam).
enum class ConsoleMessage : uint32_t {
  kSessionSocket = 1024,    // notification code, socket ID: to the server
  kDestroySession = 1025,   // session number: the server destroys that session
  kDestroyServer = 1026,    // none: the application destroys the server object
  kLogLine = 1027,          // LogType, const std::string* text
  kAccountQuery = 1028,     // 0, AccountQuery*: answered in the record; result 1 yes, 0 no
  kConfigLost = 1029,       // none: log kLogConfigUnavailable, drop the account store
  kUserInfoQuery = 1032,    // query kind, record: the user information window's questions
  kUserInfoRefresh = 1034,  // none
  kUserInfoChange = 1035,   // change code, session number
  kDirtyDetail = 1037,      // 0, const std::string* text: logged as LogType 22
  kStatusUpdate = 1038,     // 0, const StatusUpdate*
  kReloadSettings = 1039,   // none: ReloadAllSettings
  kShowWindow = 1040,       // none: show the main window
  kHookResume = 1041,       // session number: to the server
  kToolBar = 1042,          // kToolBarShow with lparam 0/1, or kToolBarQuery (answers 0/1)
  kListenerSocket = 1043,   // notification code, socket ID: to the server
};

constexpr uint32_t MessageNumber(ConsoleMessage msg) {
  return static_cast<uint32_t>(msg);
}

inline constexpr platform::WParam kToolBarShow = 2;
inline constexpr platform::WParam kToolBarQuery = 3;

enum class Delivery : uint8_t {
  kSent,    // the sender waits; the parameters may point into its stack
  kPosted,  // queued; the parameters must be plain values
};

struct ConsoleMessageInfo {
  ConsoleMessage msg;
  const char* name;
  Delivery delivery;
};

inline constexpr std::array<ConsoleMessageInfo, 16> kConsoleMessages = {{
    {ConsoleMessage::kSessionSocket, "session socket", Delivery::kPosted},
    {ConsoleMessage::kDestroySession, "destroy session", Delivery::kPosted},
    {ConsoleMessage::kDestroyServer, "destroy server", Delivery::kPosted},
    {ConsoleMessage::kLogLine, "log line", Delivery::kSent},
    {ConsoleMessage::kAccountQuery, "account query", Delivery::kSent},
    {ConsoleMessage::kConfigLost, "configuration lost", Delivery::kPosted},
    {ConsoleMessage::kUserInfoQuery, "user info query", Delivery::kSent},
    {ConsoleMessage::kUserInfoRefresh, "user info refresh", Delivery::kPosted},
    {ConsoleMessage::kUserInfoChange, "user info change", Delivery::kPosted},
    {ConsoleMessage::kDirtyDetail, "dirty detail", Delivery::kSent},
    {ConsoleMessage::kStatusUpdate, "status update", Delivery::kSent},
    {ConsoleMessage::kReloadSettings, "reload settings", Delivery::kPosted},
    {ConsoleMessage::kShowWindow, "show window", Delivery::kPosted},
    {ConsoleMessage::kHookResume, "hook resume", Delivery::kPosted},
    {ConsoleMessage::kToolBar, "tool bar", Delivery::kSent},
    {ConsoleMessage::kListenerSocket, "listener socket", Delivery::kPosted},
}};

// The row of message number `number`, or null for a number outside the table.
constexpr const ConsoleMessageInfo* FindConsoleMessage(uint32_t number) {
  for (const ConsoleMessageInfo& info : kConsoleMessages) {
    if (MessageNumber(info.msg) == number) return &info;
  }
  return nullptr;
}

// The record of message 1038. Fields 0 to 5 and 7; the second value is
// used by field 2 only.
struct StatusUpdate {
  static constexpr int32_t kSockets = 0;      // live socket objects
  static constexpr int32_t kSocketLimit = 1;  // negative counts as 0
  static constexpr int32_t kSessions = 2;     // value2: anonymous sessions
  static constexpr int32_t kUserLimit = 3;    // negative: none
  static constexpr int32_t kTransfers = 4;    // uploads + downloads in progress
  static constexpr int32_t kThroughput = 5;   // bytes per second
  static constexpr int32_t kListening = 7;    // 0 or 1

  int32_t field = 0;
  int32_t value = 0;
  int32_t value2 = 0;
};

// Hands `msg` to the main window the way the table says: sent messages are
// handled before the call returns (their result is returned), posted ones
// are queued (the result is 1 when queued, 0 when the queue was full).
inline platform::LResult DeliverToConsole(platform::EventLoop& loop, platform::WindowHandle window,
                                          ConsoleMessage msg, platform::WParam wparam,
                                          platform::LParam lparam) {
  const ConsoleMessageInfo* info = FindConsoleMessage(MessageNumber(msg));
  if (info != nullptr && info->delivery == Delivery::kSent) {
    return loop.SendMessage(window, MessageNumber(msg), wparam, lparam);
  }
  return loop.PostMessage(window, MessageNumber(msg), wparam, lparam) ? 1 : 0;
}

inline platform::LResult SendStatusUpdate(platform::EventLoop& loop, platform::WindowHandle window,
                                          const StatusUpdate& update) {
  return DeliverToConsole(loop, window, ConsoleMessage::kStatusUpdate, 0,
                          reinterpret_cast<platform::LParam>(&update));
}

inline void SendLogLine(platform::EventLoop& loop, platform::WindowHandle window, int type,
                        const std::string& text) {
  DeliverToConsole(loop, window, ConsoleMessage::kLogLine, static_cast<platform::WParam>(type),
                   reinterpret_cast<platform::LParam>(&text));
}

}  // namespace tovrik
