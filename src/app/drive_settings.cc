/*
 * Builds the drive-letter map from section DRIVES and installs it through the platform layer in a
 * single call.
 */
#include "app/drive_settings.h"

#include <map>
#include <string>

#include "platform/files/drive_map.h"
#include "util/ascii_case.h"

namespace tovrik {

int LoadDriveMap(IniFile& ini) {
  std::map<char, std::string> drives;
  for (const std::string& key : ini.KeyNames(kDrivesSection)) {
    if (key.size() != 1 || !IsAsciiLetter(key[0])) continue;
    std::string dir = ini.ReadString(kDrivesSection, key, "");
    if (dir.empty() || dir[0] != '/') continue;
    // "c" and "C" both become drive C, and a later key overwrites an earlier one.
    drives[AsciiToUpper(key[0])] = dir;
  }
  // When installing fails, 0 is returned even though entries were read.
  if (platform::SetDriveMap(drives) != platform::FileStatus::kOk) return 0;
  return static_cast<int>(drives.size());
}

}  // namespace tovrik
