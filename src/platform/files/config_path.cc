/*
 * Turns every slash into a backslash.
 */
#include "platform/files/config_path.h"

#include <algorithm>

namespace tovrik::platform {

std::string ConfigRulePathToWindows(const std::string& config_path) {
  std::string out = config_path;
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

std::string ConfigPathToWindows(const std::string& config_path) {
  std::string out = ConfigRulePathToWindows(config_path);
  // Tests the input, not out, whose slashes are already backslashes; "\srv" therefore gets no
  // drive.
  if (!config_path.empty() && config_path[0] == '/') out.insert(0, "C:");
  return out;
}

}  // namespace tovrik::platform
