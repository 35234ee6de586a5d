// How MFMT reads its argument (RFC 3659 times): "YYYYMMDDHHMMSS[.fff] path",
// the time in UTC. The fraction is read and dropped (file times are kept in
// whole seconds); second 60 (a leap second) is taken as second 59.
//
// Pure function; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tovrik {

struct MfmtArgument {
  int64_t utc_seconds = 0;  // since 1970
  std::string path;         // trimmed, not empty
};

// False for anything but 14 digits naming a real UTC date and time from
// 1970 on, an optional "." and digits, then blanks and a path.
bool ParseMfmtArgument(std::string_view argument, MfmtArgument* out);

}  // namespace tovrik
