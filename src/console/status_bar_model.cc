#include "console/status_bar_model.h"

#include <cstdio>

namespace tovrik {

namespace {

template <typename... Args>
std::string Format(const char* format, Args... args) {
  char text[64];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

}  // namespace

std::string ShortenThroughput(double kb_per_second) {
  std::string text = Format("%.3f", kb_per_second);
  if (text.size() >= 8) {
    text.resize(text.size() - 4);
  } else if (text.size() >= 6) {
    text.resize(5);
  }
  return text;
}

StatusBarModel::StatusBarModel()
    : panes_{"0.0 KBps", "0 of 0 sockets", "0 (0) of 0 users", "0 xfers"} {}

bool StatusBarModel::Apply(const StatusUpdate& update) {
  switch (update.field) {
    case StatusUpdate::kSockets:
      return SetPane(kSocketsPane, Format("%d of %d Sockets", update.value, socket_limit_));
    case StatusUpdate::kSocketLimit:
      socket_limit_ = update.value < 0 ? 0 : update.value;
      return SetPane(kSocketsPane, Format("%d of %d Sockets", 0, socket_limit_));
    case StatusUpdate::kSessions:
      sessions_ = update.value;
      anonymous_ = update.value2;
      if (user_limit_ < 0) {
        return SetPane(kUsersPane, Format("%d (%d) Users", update.value, update.value2));
      }
      return SetPane(kUsersPane,
                     Format("%d (%d) of %d Users", update.value, update.value2, user_limit_));
    case StatusUpdate::kUserLimit:
      user_limit_ = update.value;
      return false;
    case StatusUpdate::kTransfers:
      return SetPane(kTransfersPane, Format("%d Xfers", update.value));
    case StatusUpdate::kThroughput:
      bytes_per_second_ = update.value;
      return SetPane(kThroughputPane, ShortenThroughput(update.value / 1024.0) + " KBps");
    default:
      return false;
  }
}

bool StatusBarModel::SetPane(Pane p, std::string text) {
  if (panes_[p] == text) return false;
  panes_[p] = std::move(text);
  return true;
}

}  // namespace tovrik
