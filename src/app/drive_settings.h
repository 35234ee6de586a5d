// The drive letters of the configuration's section DRIVES ("C=/srv/ftp",
// "D=/data"): which host directory each drive of the server's physical paths
// stands for. Drive C is the host root unless the section names it.
//
// Main thread, at start-up.
#pragma once

#include <string_view>

#include "config/ini_file.h"

namespace tovrik {

inline constexpr std::string_view kDrivesSection = "DRIVES";

// Reads section DRIVES and installs it as the drive map. Keys other than a
// single letter and values that are not absolute host paths are skipped, so
// one bad line does not unmap the others. Returns how many drives were
// taken.
int LoadDriveMap(IniFile& ini);

}  // namespace tovrik
