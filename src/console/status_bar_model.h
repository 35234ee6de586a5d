// The status bar as a model: the texts of its four panes (throughput,
// sockets, users, transfers), kept up to date from status updates (message
// 1038). A view only displays pane(i).
//
// A plain value type; main thread only (it lives in the main window).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/console_messages.h"

namespace tovrik {

// Bytes per second as the console shows them: KB per second with three
// decimals, shortened to fit the pane: 8 or more characters lose their last
// 4 (point and decimals), 6 or 7 are cut to 5, shorter texts stay
// (1264000 -> "1234", 12641 -> "12.34").
std::string ShortenThroughput(double kb_per_second);

class StatusBarModel {
 public:
  enum Pane : size_t { kThroughputPane = 0, kSocketsPane, kUsersPane, kTransfersPane, kPaneCount };
  // Pane widths in characters, left to right.
  static constexpr std::array<int, kPaneCount> kPaneWidths = {9, 16, 19, 8};

  StatusBarModel();

  // Applies fields 0 to 5; other fields change nothing. Returns whether a
  // pane's text changed.
  bool Apply(const StatusUpdate& update);

  const std::string& pane(Pane p) const { return panes_[p]; }
  int32_t socket_limit() const { return socket_limit_; }
  int32_t user_limit() const { return user_limit_; }
  // The values behind the users and throughput panes, as last received.
  int32_t sessions() const { return sessions_; }
  int32_t anonymous_sessions() const { return anonymous_; }
  int32_t bytes_per_second() const { return bytes_per_second_; }

 private:
  bool SetPane(Pane p, std::string text);

  std::array<std::string, kPaneCount> panes_;
  int32_t socket_limit_ = 0;
  // The initial users text shows a limit of 0; the server sends the real one
  // (field 3) before the first session count.
  int32_t user_limit_ = 0;
  int32_t sessions_ = 0;
  int32_t anonymous_ = 0;
  int32_t bytes_per_second_ = 0;
};

}  // namespace tovrik
