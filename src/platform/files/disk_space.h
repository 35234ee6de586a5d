// Free and total space of the file system holding a path, in 64 bits.
//
// Thread rules: stateless apart from the drive map; any thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files/file_status.h"

namespace tovrik::platform {

struct DiskSpace {
  uint64_t free_bytes = 0;  // available to the server's user (not the root reserve)
  uint64_t total_bytes = 0;
  uint64_t cluster_bytes = 0;  // the file system's fragment size
};

// `windows_path` names an existing file or directory, usually a drive root
// ("C:\").
FileStatus GetDiskSpace(const std::string& windows_path, DiskSpace* space);

}  // namespace tovrik::platform
