#include "console/tray_model.h"

#include <array>
#include <cstdio>

#include "console/status_bar_model.h"

namespace tovrik {

namespace {

uint32_t NextTrayId() {
  static uint32_t next = TrayIconModel::kFirstId;
  return next++;
}

struct IconChoice {
  bool listening;
  bool transfers;
  bool sessions;
  TrayIcon icon;
};

// First matching row wins; "sessions" is only asked when there are no
// transfers, so each row lists what it needs.
constexpr std::array<IconChoice, 6> kIconChoices = {{
    {true, true, false, TrayIcon::kTrans},
    {true, false, true, TrayIcon::kUser},
    {true, false, false, TrayIcon::kNorm},
    {false, true, false, TrayIcon::kTransOffline},
    {false, false, true, TrayIcon::kUserOffline},
    {false, false, false, TrayIcon::kNormOffline},
}};

}  // namespace

const char* TrayIconName(TrayIcon icon) {
  static constexpr const char* kNames[] = {"TrayNormIcon",        "TrayUserIcon",
                                           "TrayTransIcon",       "TrayNormOfflineIcon",
                                           "TrayUserOfflineIcon", "TrayTransOfflineIcon"};
  return kNames[static_cast<size_t>(icon)];
}

const char* TrayMenuName(TrayMenu menu) {
  return menu == TrayMenu::kHideMenu ? "TrayHideMenu" : "TrayShowMenu";
}

TrayIcon ChooseTrayIcon(bool listening, int32_t transfers, int32_t sessions) {
  bool has_transfers = transfers > 0;
  bool has_sessions = !has_transfers && sessions > 0;
  for (const IconChoice& row : kIconChoices) {
    if (row.listening == listening && row.transfers == has_transfers &&
        row.sessions == has_sessions) {
      return row.icon;
    }
  }
  return TrayIcon::kNormOffline;
}

TrayIconModel::TrayIconModel() : id_(NextTrayId()) {
  Recompute(false);
}

bool TrayIconModel::Apply(const StatusUpdate& update, bool listening) {
  switch (update.field) {
    case StatusUpdate::kSockets:
      sockets_ = update.value;
      break;
    case StatusUpdate::kSessions:
      sessions_ = update.value;
      break;
    case StatusUpdate::kTransfers:
      transfers_ = update.value;
      break;
    case StatusUpdate::kThroughput:
      kb_per_second_ = update.value / 1024.0;
      break;
    default:
      break;
  }
  return Recompute(listening);
}

bool TrayIconModel::Recompute(bool listening) {
  char text[128];
  std::snprintf(text, sizeof text, "Tovrik: %s KBps %d Socks %d Users %d Xfers",
                ShortenThroughput(kb_per_second_).c_str(), sockets_, sessions_, transfers_);
  TrayIcon icon = ChooseTrayIcon(listening, transfers_, sessions_);
  bool changed = icon != icon_ || tooltip_ != text;
  icon_ = icon;
  tooltip_ = text;
  return changed;
}

}  // namespace tovrik
