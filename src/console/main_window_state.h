// What the operator's main window looks like, as a model: its placement, how
// it is shown (normal, maximised, minimised, hidden), the tool bar and menu
// images switches, and its title "Tovrik [%d]". Also the keys that record
// that state in the configuration file when the window closes.
//
// A value type owned by the main window; main thread only.
#pragma once

#include <string>
#include <vector>

#include "config/global_settings.h"
#include "config/ini_document.h"

namespace tovrik {

enum class ShowState : uint8_t { kNormal, kMaximized, kMinimized, kHidden };

struct MainWindowState {
  WindowRect rect;  // 50,50,500,300 until `Window` says otherwise
  ShowState show = ShowState::kNormal;
  bool tool_bar = true;
  bool menu_images = true;
};

// "Tovrik [%d]" with the number of sessions.
std::string MainWindowTitle(int sessions);

// The writes of SaveWindowState, in order: a window that is neither
// minimised nor hidden writes Window ("%d,%d,%d,%d") and StartIconic=No,
// any other StartIconic=Yes; then StartMaximized, ShowToolBar and
// ShowBmpMenus as Yes/No.
std::vector<IniEdit> WindowStateEdits(const MainWindowState& state);

// The writes of WindowStateEdits that change what `current` (the file as it
// is) says: a key that is missing, or whose value reads, by its key's own
// rule, other than the new one. A file edited by hand ("ShowToolBar=on")
// keeps its spelling as long as the value is the same.
std::vector<IniEdit> ChangedWindowStateEdits(const MainWindowState& state,
                                             const IniDocument& current);

}  // namespace tovrik
