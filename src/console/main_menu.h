// The commands of the main window and where they appear: the menu bar
// (MainMenu) with each item's label and accelerator, the tool bar's buttons
// in order, and the two tray menus. A label's "&" marks the letter that is
// underlined; "\t" is not part of a label here, the accelerator is its own
// field.
//
// Static data and pure functions; any thread.
#pragma once

#include <span>
#include <string_view>

#include "console/menu_state.h"
#include "console/tray_model.h"

namespace tovrik {

enum CommandId : int {
  kCmdSeparator = 0,  // in the tool bar and the tray menus
  kCmdOnline = 100,
  kCmdFileLogging = 101,
  kCmdExit = 102,  // also the tray menus' Shutdown
  kCmdUserInfo = 103,
  kCmdCopy = 200,
  kCmdClear = 201,
  kCmdScreenLogging = 202,
  kCmdSetupServer = 300,
  kCmdSetupIpAccess = 301,
  kCmdSetupMessages = 302,
  kCmdSetupUsers = 303,
  kCmdSetupGroups = 304,
  kCmdSetupLogging = 305,
  kCmdHelpOverview = 405,
  kCmdHelpTopics = 406,
  kCmdShowWindow = 500,
  kCmdHideWindow = 501,
  kCmdToolBar = 600,
  kCmdMenuImages = 602,
};

struct MenuItemDef {
  int id;
  const char* label;
  const char* accelerator;  // "" when the item has none
};

struct MenuDef {
  const char* name;
  std::span<const MenuItemDef> items;
};

// File, View, Edit, Setup, Help, in this order.
std::span<const MenuDef> MainMenu();
// Left to right; kCmdSeparator between groups.
std::span<const int> ToolBarButtons();
// TrayHideMenu or TrayShowMenu; kCmdSeparator before Shutdown.
std::span<const MenuItemDef> TrayMenuItems(TrayMenu menu);

// The page a command opens in the web console ("user-info", "ftp-server",
// ... for 103 and 300 to 305); null for other commands.
const char* CommandPageName(int id);
// The title of page `name` ("User Info", "FTP-Server", ...); null when no
// command opens a page of that name.
const char* PageTitle(std::string_view name);

// Whether `id` is a command of the window (menu bar, tray menus).
bool IsKnownCommand(int id);
// Enabled and checked state of `id` under `state`; commands without a rule
// are enabled and unchecked.
MenuItemState CommandState(int id, const MenuState& state);

}  // namespace tovrik
