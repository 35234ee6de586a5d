// Lets test failures name a FileStatus instead of dumping its bytes.
#pragma once

#include <ostream>

#include "platform/files/file_status.h"

namespace tovrik::platform {

inline void PrintTo(FileStatus status, std::ostream* os) {
  *os << FileStatusName(status);
}

}  // namespace tovrik::platform
