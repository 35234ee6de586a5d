// The check marks and enabled states of the menu items that follow the
// server and the log, refreshed whenever a menu opens: On-line is enabled
// only while the server object exists and checked while it listens; File
// Logging is enabled only with a log file name and checked while file
// logging is on; Screen Logging, Toolbar and Menu Images are checked while on.
//
// Pure functions; any thread.
#pragma once

namespace tovrik {

struct MenuInputs {
  bool server_exists = false;
  bool listening = false;
  bool log_file_named = false;
  bool file_logging = false;
  bool screen_logging = false;
  bool tool_bar = false;
  bool menu_images = false;
};

struct MenuItemState {
  bool enabled = true;
  bool checked = false;

  bool operator==(const MenuItemState&) const = default;
};

struct MenuState {
  MenuItemState online;          // 100
  MenuItemState file_logging;    // 101
  MenuItemState screen_logging;  // 202
  MenuItemState tool_bar;        // 600
  MenuItemState menu_images;     // 602

  bool operator==(const MenuState&) const = default;
};

MenuState ComputeMenuState(const MenuInputs& in);

}  // namespace tovrik
