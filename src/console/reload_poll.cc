#include "console/reload_poll.h"

#include "config/global_keys.h"

namespace tovrik {

bool ReloadRequested(IniFile& file) {
  GlobalSettings settings;
  ReadGlobalKey(file, kReloadSettingsKey, &settings);
  return settings.reload_settings;
}

bool ClearReloadRequest(IniFile& file) {
  return file.DeleteKey(kGlobalSection, kReloadSettingsKey);
}

}  // namespace tovrik
