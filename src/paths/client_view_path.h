// ClientViewPath: a physical path as the client is shown it (PWD, replies,
// message variables, link targets in listings). With relative paths a path
// in the home directory loses the home directory ("C:\ftp\pub" -> "/pub",
// the home itself is "/"); otherwise the drive is shown as a first directory
// ("C:\ftp\pub" -> "/C:/ftp/pub").
//
// Pure function; any thread.
#pragma once

#include <string>
#include <string_view>

#include "paths/path_context.h"

namespace tovrik {

// `lower_case` is the global LowerCaseFileDir. Only a path that is the home
// directory or lies inside it is shown relative to it: "C:\ftpx" is not in
// "C:\ftp".
std::string ClientViewPath(std::string_view physical, std::string_view home_dir, bool rel_paths,
                           bool lower_case);

inline std::string ClientViewPath(std::string_view physical, const PathContext& ctx) {
  return ClientViewPath(physical, ctx.home_dir, ctx.rel_paths, ctx.lower_case);
}

}  // namespace tovrik
