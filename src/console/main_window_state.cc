/*
 * Turns the main window's model into its title and into the configuration writes that record its
 * state. ChangedWindowStateEdits narrows those writes to the ones the file does not already hold.
 * It compares values as LoadGlobalSettings reads them rather than as raw text.
 */
#include "console/main_window_state.h"

#include <variant>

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
  // A minimised or hidden window does not write Window, so the file keeps the last placement it
  // held, and StartIconic becomes Yes.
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

std::vector<IniEdit> ChangedWindowStateEdits(const MainWindowState& state,
                                             const IniDocument& current) {
  std::vector<IniEdit> edits = WindowStateEdits(state);
  // All writes are applied to a copy, and both files are parsed. Each key is then compared by the
  // value its own rule reads, not by its spelling.
  IniDocument after = current;
  for (const IniEdit& edit : edits) after.Apply(edit);
  const GlobalSettings old_values = LoadGlobalSettings(current);
  const GlobalSettings new_values = LoadGlobalSettings(after);
  std::vector<IniEdit> changed;
  for (IniEdit& edit : edits) {
    const GlobalKeyDef* def = FindGlobalKey(*edit.key);
    // A write is dropped only when the key already exists in the file, is a known global key and
    // reads the same before and after. Missing and unknown keys are always written.
    bool same =
        current.Find(kGlobalSection, *edit.key).has_value() && def != nullptr &&
        std::visit([&](auto field) { return old_values.*field == new_values.*field; }, def->field);
    if (!same) changed.push_back(std::move(edit));
  }
  return changed;
}

}  // namespace tovrik
