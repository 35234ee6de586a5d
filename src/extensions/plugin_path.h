// Where a plugin named in the configuration file lives on this host.
#pragma once

#include <string>

namespace tovrik {

// A name written in Windows form ("C:\plugins\hook.dll") is mapped through
// the drive table; a POSIX path or a bare name (searched by the loader) is
// taken as it is.
std::string PluginHostPath(const std::string& configured);

}  // namespace tovrik
