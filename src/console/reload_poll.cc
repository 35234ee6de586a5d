#include "console/reload_poll.h"

#include "config/global_keys.h"
#include "config/ini_values.h"

namespace tovrik {

bool IsReloadRequestWord(std::string_view value) {
  return IsTrueWord(value, /*on_is_true=*/false);
}

bool ReloadRequested(IniFile& file) {
  return IsReloadRequestWord(
      file.ReadString(kGlobalSection, kReloadSettingsKey, "FALSE", kValueReadSize));
}

bool ClearReloadRequest(IniFile& file) {
  return file.DeleteKey(kGlobalSection, kReloadSettingsKey);
}

}  // namespace tovrik
