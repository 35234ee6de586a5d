// What the web console's HTTP threads ask of the main thread, and the
// answer. An HTTP thread never touches the model or the server: it fills a
// ConsoleCall, sends it to the console hub's window with the event loop's
// SendMessage (the message kConsoleCallMessage, lparam = ConsoleCall*) and
// waits; the hub answers on the main thread. A result of 0 means the hub is
// gone (the console is closing) and the call was not answered.
//
// Plain data.
#pragma once

#include <cstdint>
#include <string>

#include "platform/event_loop.h"

namespace tovrik {

inline constexpr uint32_t kConsoleCallMessage = platform::kWmUser + 200;

struct ConsoleRequest {
  enum class Kind : uint8_t {
    kState,        // the state snapshot
    kCommand,      // a menu command: `command`
    kExitAnswer,   // the exit dialog's answer: `ok`, `wait`
    kStartStream,  // the first event of event stream `stream`
    kLoginResult,  // log a console login of `peer`: `ok` good or wrong
    kUserInfo,     // the user information window: `op` about `session`, `body`
    kSetup,        // a setup page: read `page`, or save it (`write`) with `body`
  };

  Kind kind = Kind::kState;
  std::string csrf;  // of the asking session, for the snapshots in the answer
  int command = 0;
  bool ok = false;
  bool wait = false;
  uint64_t stream = 0;
  std::string peer;
  std::string op;
  uint32_t session = 0;
  std::string page;
  bool write = false;
  std::string body;  // JSON
};

struct ConsoleAnswer {
  int status = 503;
  std::string body;  // JSON
};

struct ConsoleCall {
  ConsoleRequest request;
  ConsoleAnswer answer;
};

}  // namespace tovrik
