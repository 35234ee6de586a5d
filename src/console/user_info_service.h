// UserInfoService: the main-thread side of the console's user information
// window. The page asks it for the rows and the selected session's details
// (it asks the server with the session queries, message 1032, through the
// main window), switches the change notices on while it is open, kills
// sessions (blocking the address and disabling the account on request) and
// keeps the window's placement (UserInfoWin). The change notices (message
// 1035) and the tracking lines reach the page as "userinfo" and "track"
// events of the console's event streams.
//
// Ownership: owned by the console hub; it registers the 1035 handler with
// the main window and the tracking link with the server state, and removes
// both (and switches the notices off) when destroyed. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "console/console_request.h"
#include "console/rftps_window.h"
#include "console/web/event_streams.h"

namespace tovrik {

class UserInfoService {
 public:
  struct Links {
    std::string config_path;  // where UserInfoWin and the kill settings go
    // The account store reads its lists again at the next question.
    std::function<void()> reload_accounts;
  };

  UserInfoService(RFTPSWindow& window, EventStreams& streams, Links links);
  ~UserInfoService();
  UserInfoService(const UserInfoService&) = delete;
  UserInfoService& operator=(const UserInfoService&) = delete;

  // `op`: "rows", "detail", "watch", "kill" or "placement".
  ConsoleAnswer Handle(const std::string& op, uint32_t session, const nlohmann::json& body);

 private:
  nlohmann::json Rows();
  nlohmann::json Detail(uint32_t session);
  ConsoleAnswer Watch(bool on);
  ConsoleAnswer Kill(uint32_t session, const nlohmann::json& body);
  ConsoleAnswer SavePlacement(const nlohmann::json& body);
  nlohmann::json Placement() const;
  int Ask(int kind, void* record);
  void Publish(const char* event, const nlohmann::json& data);

  RFTPSWindow& window_;
  EventStreams& streams_;
  Links links_;
  int watchers_ = 0;
};

}  // namespace tovrik
