// The reload request an outside program leaves in the configuration file:
// `ReloadSettings` in GLOBAL. The main window looks every 15 seconds; only
// "TRUE", "YES" and "1" (any letter case) ask for a reload ("ON" does not),
// and the key is deleted once the request has been taken.
//
// Main thread only (IniFile).
#pragma once

#include <string_view>

#include "config/ini_file.h"

namespace tovrik {

inline constexpr char kReloadSettingsKey[] = "ReloadSettings";

// Whether the file holds a reload request now.
bool ReloadRequested(IniFile& file);

// Deletes the request so that it is acted on once. False when the write failed.
bool ClearReloadRequest(IniFile& file);

}  // namespace tovrik
