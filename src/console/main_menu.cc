/*
 * Holds the window's command tables as constexpr arrays and answers questions about them.
 * MainMenu, ToolBarButtons and TrayMenuItems return spans over static storage, which stay valid
 * for the program's life. CommandPageName and PageTitle search the single table that ties commands
 * to web console pages. IsKnownCommand searches the menu bar and both tray menus, and CommandState
 * maps the five switchable commands to their MenuState fields.
 */
#include "console/main_menu.h"

#include <algorithm>

namespace tovrik {

namespace {

constexpr MenuItemDef kFileItems[] = {
    {kCmdOnline, "&On-line", "Alt+O"},
    {kCmdFileLogging, "&File Logging", "Alt+L"},
    {kCmdUserInfo, "&User Info...", "F6"},
    {kCmdExit, "&Exit", "Alt+X"},
};
constexpr MenuItemDef kViewItems[] = {
    {kCmdToolBar, "&Toolbar", ""},
    {kCmdMenuImages, "&Menu Images", ""},
};
constexpr MenuItemDef kEditItems[] = {
    {kCmdScreenLogging, "&Screen Logging", "Alt+S"},
    {kCmdCopy, "&Copy", "Ctrl+Ins"},
    {kCmdClear, "Clea&r", "Ctrl+Del"},
};
constexpr MenuItemDef kSetupItems[] = {
    {kCmdSetupServer, "&FTP-Server...", "Ctrl+S"}, {kCmdSetupIpAccess, "&IP-Access...", "Ctrl+I"},
    {kCmdSetupLogging, "&Logging...", "Ctrl+L"},   {kCmdSetupMessages, "&Messages...", "Ctrl+M"},
    {kCmdSetupUsers, "&Users...", "Ctrl+U"},       {kCmdSetupGroups, "&Groups...", "Ctrl+G"},
};
constexpr MenuItemDef kHelpItems[] = {
    {kCmdHelpTopics, "&Help Topics", "F1"},
    {kCmdHelpOverview, "Help &Overview...", ""},
};

constexpr MenuDef kMainMenu[] = {
    {"&File", kFileItems},   {"&View", kViewItems}, {"&Edit", kEditItems},
    {"&Setup", kSetupItems}, {"&Help", kHelpItems},
};

// Each id here also appears in the menu bar, which is why IsKnownCommand needs no tool bar search.
constexpr int kToolBar[] = {
    kCmdOnline,    kCmdUserInfo,   kCmdSeparator,   kCmdScreenLogging, kCmdCopy,       kCmdClear,
    kCmdSeparator, kCmdSetupUsers, kCmdSetupGroups, kCmdSeparator,     kCmdHelpTopics,
};

// The two tray menus differ only in their first item; in both, kCmdExit carries the label
// Shutdown.
constexpr MenuItemDef kTrayHideItems[] = {
    {kCmdHideWindow, "&Hide Window", ""}, {kCmdUserInfo, "&User Info", ""},
    {kCmdOnline, "&On-line", ""},         {kCmdSeparator, "", ""},
    {kCmdExit, "Shut&down", ""},
};
constexpr MenuItemDef kTrayShowItems[] = {
    {kCmdShowWindow, "&Show Window", ""}, {kCmdUserInfo, "&User Info", ""},
    {kCmdOnline, "&On-line", ""},         {kCmdSeparator, "", ""},
    {kCmdExit, "Shut&down", ""},
};

// Ties a command to the page name the web console uses and the title shown for it.
struct PageDef {
  int id;
  const char* name;
  const char* title;
};

// Each id and each name appears only once, so each lookup below finds at most one entry.
constexpr PageDef kPages[] = {
    {kCmdUserInfo, "user-info", "User Info"},
    {kCmdSetupServer, "ftp-server", "FTP-Server"},
    {kCmdSetupIpAccess, "ip-access", "IP-Access"},
    {kCmdSetupMessages, "messages", "Messages"},
    {kCmdSetupUsers, "users", "Users"},
    {kCmdSetupGroups, "groups", "Groups"},
    {kCmdSetupLogging, "logging", "Logging"},
};

}  // namespace

const char* CommandPageName(int id) {
  for (const PageDef& page : kPages)
    if (page.id == id) return page.name;
  return nullptr;
}

// The comparison is exact and case-sensitive: "users" gives "Users", but "Users" gives null.
const char* PageTitle(std::string_view name) {
  for (const PageDef& page : kPages)
    if (name == page.name) return page.title;
  return nullptr;
}

std::span<const MenuDef> MainMenu() {
  return kMainMenu;
}

std::span<const int> ToolBarButtons() {
  return kToolBar;
}

std::span<const MenuItemDef> TrayMenuItems(TrayMenu menu) {
  // Every value other than kShowMenu yields the Hide menu.
  if (menu == TrayMenu::kShowMenu) return kTrayShowItems;
  return kTrayHideItems;
}

bool IsKnownCommand(int id) {
  auto has = [id](std::span<const MenuItemDef> items) {
    return std::any_of(items.begin(), items.end(), [id](const MenuItemDef& item) {
      // Separator entries share id 0 and are excluded here, so IsKnownCommand(0) is false even
      // though 0 appears in the tables.
      return item.id == id && id != kCmdSeparator;
    });
  };
  for (const MenuDef& menu : kMainMenu)
    if (has(menu.items)) return true;
  return has(kTrayHideItems) || has(kTrayShowItems);
}

MenuItemState CommandState(int id, const MenuState& state) {
  // Only these five ids have stored state. Every other id, unknown ones included, gets the default
  // MenuItemState: enabled and unchecked.
  switch (id) {
    case kCmdOnline:
      return state.online;
    case kCmdFileLogging:
      return state.file_logging;
    case kCmdScreenLogging:
      return state.screen_logging;
    case kCmdToolBar:
      return state.tool_bar;
    case kCmdMenuImages:
      return state.menu_images;
    default:
      return {};
  }
}

}  // namespace tovrik
