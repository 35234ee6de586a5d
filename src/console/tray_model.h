// The tray icon as a model: which of the six pictures it shows, its tooltip,
// the menus of its two buttons and whether it is shown. The picture follows
// the activity: listening or not, with transfers, with sessions, or idle.
// The view (the web console's favicon and page title) displays it.
//
// A value type owned by the main window; main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "console/console_messages.h"

namespace tovrik {

enum class TrayIcon : uint8_t {
  kNorm,
  kUser,
  kTrans,
  kNormOffline,
  kUserOffline,
  kTransOffline,
};

// The icon resource names: "TrayNormIcon", ..., "TrayTransOfflineIcon".
const char* TrayIconName(TrayIcon icon);

// Transfers win over sessions, sessions over idle; listening or not picks
// the on-line or the off-line picture.
TrayIcon ChooseTrayIcon(bool listening, int32_t transfers, int32_t sessions);

enum class TrayMenu : uint8_t {
  kHideMenu,  // "TrayHideMenu": while the main window is visible
  kShowMenu,  // "TrayShowMenu": while it is hidden
};

const char* TrayMenuName(TrayMenu menu);

class TrayIconModel {
 public:
  // The message a double click sends to the main window (show the window).
  static constexpr ConsoleMessage kDoubleClickMessage = ConsoleMessage::kShowWindow;
  // Identifiers come from a process-wide counter starting here.
  static constexpr uint32_t kFirstId = 100;

  TrayIconModel();

  uint32_t id() const { return id_; }
  TrayIcon icon() const { return icon_; }
  const std::string& tooltip() const { return tooltip_; }
  TrayMenu left_menu() const { return left_menu_; }
  TrayMenu right_menu() const { return right_menu_; }
  bool shown() const { return shown_; }

  void Show() { shown_ = true; }
  // Both buttons get the same menu.
  void SetMenus(TrayMenu menu) { left_menu_ = right_menu_ = menu; }

  // Remembers the value of fields 0, 2, 4 and 5 and recomputes the tooltip
  // and the picture with the listening flag. Returns whether the picture or
  // the tooltip changed (the view refreshes only then).
  bool Apply(const StatusUpdate& update, bool listening);

 private:
  bool Recompute(bool listening);

  uint32_t id_;
  TrayIcon icon_ = TrayIcon::kNorm;
  std::string tooltip_;
  TrayMenu left_menu_ = TrayMenu::kHideMenu;
  TrayMenu right_menu_ = TrayMenu::kHideMenu;
  bool shown_ = false;

  double kb_per_second_ = 0;
  int32_t sockets_ = 0;
  int32_t sessions_ = 0;
  int32_t transfers_ = 0;
};

}  // namespace tovrik
