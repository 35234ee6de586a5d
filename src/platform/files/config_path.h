// How physical paths written in the configuration file are read. A Linux
// configuration writes POSIX paths ("/srv/ftp"); the server works on the
// Windows form, so the reading turns one into the other once, where the value
// is taken from the file. Old Windows configurations pass through unchanged.
//
// Thread rules: pure functions, any thread.
#pragma once

#include <string>

namespace tovrik::platform {

// Every "/" becomes "\"; a path that starts with "/" names drive C (upper
// case): "/srv/ftp" -> "C:\srv\ftp". Paths with a drive ("D:/data"), paths
// starting with "\" and relative paths only have their separators turned.
std::string ConfigPathToWindows(const std::string& config_path);

// For access-rule paths, where a leading "\" means "on any drive": only the
// separators are turned, "/srv/ftp" -> "\srv\ftp".
std::string ConfigRulePathToWindows(const std::string& config_path);

}  // namespace tovrik::platform
