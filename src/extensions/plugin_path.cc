#include "extensions/plugin_path.h"

#include "platform/files/config_path.h"
#include "platform/files/drive_map.h"

namespace tovrik {

std::string PluginHostPath(const std::string& configured) {
  // A bare name is left to the loader's own search.
  if (configured.find_first_of("/\\") == std::string::npos) return configured;
  std::string host;
  if (platform::WindowsToHostPath(platform::ConfigPathToWindows(configured), &host) ==
      platform::FileStatus::kOk)
    return host;
  return configured;
}

}  // namespace tovrik
