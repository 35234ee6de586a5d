// Joining a directory and a name in the two path forms of the server:
// physical paths in the Windows form ("C:\ftp\pub") and host paths
// ("/srv/ftp/pub").
//
// Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace tovrik {

// `dir` + "\" + `name`, without doubling the "\" `dir` ends in (a drive
// root "C:\"). An empty `dir` gives "\name".
std::string JoinPhysicalPath(std::string_view dir, std::string_view name);

// `dir` + "/" + `name`, without doubling the "/" `dir` ends in (the root).
// An empty `dir` gives `name` alone: a path relative to the current
// directory.
std::string JoinHostPath(std::string_view dir, std::string_view name);

}  // namespace tovrik
