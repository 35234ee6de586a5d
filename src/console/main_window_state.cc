#include "console/main_window_state.h"

#include "config/global_keys.h"

namespace tovrik {

namespace {

const char* YesNo(bool on) {
  return on ? "Yes" : "No";
}

}  // namespace

std::string MainWindowTitle(int sessions) {
  return "Tovrik [" + std::to_string(sessions) + "]";
}

std::vector<IniEdit> WindowStateEdits(const MainWindowState& state) {
  std::vector<IniEdit> edits;
  bool visible = state.show != ShowState::kMinimized && state.show != ShowState::kHidden;
  if (visible) {
    edits.push_back(IniEdit::Set(kGlobalSection, "Window", FormatWindowRect(state.rect)));
  }
  edits.push_back(IniEdit::Set(kGlobalSection, "StartIconic", YesNo(!visible)));
  edits.push_back(
      IniEdit::Set(kGlobalSection, "StartMaximized", YesNo(state.show == ShowState::kMaximized)));
  edits.push_back(IniEdit::Set(kGlobalSection, "ShowToolBar", YesNo(state.tool_bar)));
  edits.push_back(IniEdit::Set(kGlobalSection, "ShowBmpMenus", YesNo(state.menu_images)));
  return edits;
}

}  // namespace tovrik
