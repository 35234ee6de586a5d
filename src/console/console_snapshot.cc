/*
 * Builds the web console's JSON from the main window's model. StatusJson and ViewJson each return
 * one object, and SnapshotJson merges the view object into the status one before adding the log
 * text, the log font and the throughput history. The helpers in the anonymous namespace each turn
 * one part of the model into JSON: status panes, tray, menu bar, tray menu, tool bar and history.
 * Menu entries take their enabled and checked flags from CommandState under the MenuState the
 * window reports, and DumpJson renders any of these objects as compact text.
 */
#include "console/console_snapshot.h"

#include <cmath>
#include <cstdlib>

#include "console/main_menu.h"
#include "console/rftps_window.h"
#include "log/rftps_logger.h"

namespace tovrik {

namespace {

using nlohmann::json;

// The four status bar panes, each under its own key instead of a pane index.
json PanesJson(const StatusBarModel& bar) {
  return {{"throughput", bar.pane(StatusBarModel::kThroughputPane)},
          {"sockets", bar.pane(StatusBarModel::kSocketsPane)},
          {"users", bar.pane(StatusBarModel::kUsersPane)},
          {"transfers", bar.pane(StatusBarModel::kTransfersPane)}};
}

json TrayJson(const TrayIconModel* tray) {
  // Without a tray icon the "tray" key is still present, with JSON null as its value.
  if (tray == nullptr) return nullptr;
  return {{"icon", TrayIconName(tray->icon())},
          {"tooltip", tray->tooltip()},
          {"menu", TrayMenuName(tray->left_menu())}};
}

// The tray menu the console lists is the tray icon's own left menu when there is one. Otherwise a
// hidden window gets the Show menu and every other show state gets the Hide menu.
TrayMenu CurrentTrayMenu(const RFTPSWindow& window) {
  if (const TrayIconModel* tray = window.tray()) return tray->left_menu();
  return window.state().show == ShowState::kHidden ? TrayMenu::kShowMenu : TrayMenu::kHideMenu;
}

// One entry per menu in MainMenu order. Each item carries its label, its accelerator and the flags
// CommandState gives under `state`; items with no rule come out enabled and unchecked.
json MenusJson(const MenuState& state) {
  json menus = json::array();
  for (const MenuDef& menu : MainMenu()) {
    json items = json::array();
    for (const MenuItemDef& item : menu.items) {
      MenuItemState s = CommandState(item.id, state);
      items.push_back({{"id", item.id},
                       {"label", item.label},
                       {"accel", item.accelerator},
                       {"enabled", s.enabled},
                       {"checked", s.checked}});
    }
    menus.push_back({{"name", menu.name}, {"items", std::move(items)}});
  }
  return menus;
}

// Like MenusJson for a single tray menu, but without accelerators. Separator entries (id 0, empty
// label) are listed too and come out enabled and unchecked.
json TrayMenuJson(TrayMenu menu, const MenuState& state) {
  json items = json::array();
  for (const MenuItemDef& item : TrayMenuItems(menu)) {
    MenuItemState s = CommandState(item.id, state);
    items.push_back(
        {{"id", item.id}, {"label", item.label}, {"enabled", s.enabled}, {"checked", s.checked}});
  }
  return items;
}

// The tool bar as bare command ids, left to right, with 0 (kCmdSeparator) between groups.
json ToolBarJson() {
  json buttons = json::array();
  for (int id : ToolBarButtons()) buttons.push_back(id);
  return buttons;
}

// Each sample becomes {t, bps, sessions} in the order the history holds them.
json HistoryJson(const ThroughputHistory& history) {
  json samples = json::array();
  for (const ThroughputSample& s : history.samples()) {
    samples.push_back({{"t", s.unix_ms}, {"bps", s.bytes_per_second}, {"sessions", s.sessions}});
  }
  return samples;
}

json FontJson(const std::optional<LogFontSpec>& font) {
  // A font that did not parse gives null, which leaves the page its own font.
  if (!font) return nullptr;
  return {{"face", font->face}, {"size_pt", FontHeightToPoints(font->height)}};
}

}  // namespace

// The sign is dropped because a height may be negative. For example, -11 gives 11 * 72 / 96 =
// 8.25, and rounding to hundredths keeps 8.25.
double FontHeightToPoints(int32_t height) {
  double points = std::abs(static_cast<double>(height)) * 72.0 / 96.0;
  return std::round(points * 100.0) / 100.0;
}

// `unix_ms` is the caller's clock and is copied into "t" unchanged. online and exit_pending come
// from `facts`, not from the window.
json StatusJson(const RFTPSWindow& window, const ConsoleFacts& facts, int64_t unix_ms) {
  const StatusBarModel& bar = window.status_bar();
  return {{"title", window.title()},
          {"sessions", bar.sessions()},
          {"anonymous", bar.anonymous_sessions()},
          {"panes", PanesJson(bar)},
          {"throughput_bps", bar.bytes_per_second()},
          {"tray", TrayJson(window.tray())},
          {"listening", window.listening()},
          {"online", facts.online},
          {"exit_pending", facts.exit_pending},
          {"t", unix_ms}};
}

json ViewJson(const RFTPSWindow& window) {
  // MenuState is read once, so the menu bar and the tray menu report the same states. With no
  // logger, both logging switches read false.
  MenuState menu = window.Menu();
  const RFTPSLogger* logger = window.logger();
  json view = {{"toolbar", window.state().tool_bar},
               {"menu_images", window.state().menu_images},
               {"screen_logging", logger != nullptr && logger->screen_logging()},
               {"file_logging", logger != nullptr && logger->file_logging()}};
  return {{"view", std::move(view)},
          {"menus", MenusJson(menu)},
          {"toolbar", ToolBarJson()},
          {"tray_menu", TrayMenuJson(CurrentTrayMenu(window), menu)}};
}

json SnapshotJson(const RFTPSWindow& window, const ConsoleFacts& facts, int64_t unix_ms) {
  json snapshot = StatusJson(window, facts, unix_ms);
  // update() overwrites keys that appear in both objects. StatusJson and ViewJson share no
  // top-level key, so nothing is lost, and the later keys are new as well.
  snapshot.update(ViewJson(window));
  snapshot["log"] = window.log_text();
  snapshot["log_font"] = FontJson(facts.log_font);
  snapshot["history"] = HistoryJson(window.history());
  return snapshot;
}

std::string DumpJson(const json& value) {
  // An indent of -1 gives a single line, and ensure_ascii false keeps UTF-8 as it is. The replace
  // handler writes U+FFFD for invalid bytes instead of throwing.
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace tovrik
