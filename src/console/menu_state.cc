/*
 * Derives each menu item's flags from the inputs; checked always includes the enabled condition,
 * so no checked item is disabled.
 */
#include "console/menu_state.h"

namespace tovrik {

MenuState ComputeMenuState(const MenuInputs& in) {
  MenuState state;
  state.online = {in.server_exists, in.server_exists && in.listening};
  state.file_logging = {in.log_file_named, in.log_file_named && in.file_logging};
  state.screen_logging = {true, in.screen_logging};
  state.tool_bar = {true, in.tool_bar};
  state.menu_images = {true, in.menu_images};
  return state;
}

}  // namespace tovrik
