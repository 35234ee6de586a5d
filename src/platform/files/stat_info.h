// Internal to the file layer: one statx call turned into a FileInfo, shared by
// path queries, open files and directory searches.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/files/file_info.h"
#include "platform/files/file_status.h"

namespace tovrik::platform::files_internal {

// statx(dir_fd, path, flags); `name` decides the hidden attribute.
FileStatus StatInfo(int dir_fd, const char* path, int flags, std::string_view name, FileInfo* info);

// Identity of a file for the share table.
struct FileKey {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileKey&) const = default;
};

}  // namespace tovrik::platform::files_internal
