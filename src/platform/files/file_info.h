// What the server asks about a file or directory: its kind, the Windows
// attributes it maps to, its size and its times.
//
// Mapping: hidden = the name starts with "." ("." and ".." themselves are not
// hidden); read-only = the owner has no write permission. Times are seconds
// since 1970 (UTC); the creation time is the birth time where the file system
// keeps one, else the modification time.
//
// Thread rules: stateless apart from the drive map; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files/file_status.h"

namespace tovrik::platform {

enum class FileKind { kRegular, kDirectory, kOther };

struct FileInfo {
  FileKind kind = FileKind::kOther;
  bool hidden = false;
  bool read_only = false;
  uint64_t size = 0;  // 0 for directories, as on Windows
  int64_t creation_time = 0;
  int64_t write_time = 0;
  int64_t access_time = 0;
  // Which file this is on the host (the MLSD "unique" fact); 0 when unknown.
  uint64_t device = 0;
  uint64_t inode = 0;

  bool is_directory() const { return kind == FileKind::kDirectory; }
  bool is_regular() const { return kind == FileKind::kRegular; }
};

// Whether a name carries the hidden attribute.
bool IsHiddenName(std::string_view name);

// Follows host symbolic links, like every other call of this layer.
FileStatus GetFileInfo(const std::string& windows_path, FileInfo* info);

bool IsExistingFile(const std::string& windows_path);       // a regular file
bool IsExistingDirectory(const std::string& windows_path);  // drive roots included

// Sets or clears the read-only attribute. Setting it removes every write
// permission; clearing it gives the owner write permission back.
FileStatus SetReadOnly(const std::string& windows_path, bool read_only);
inline FileStatus MakeWritable(const std::string& windows_path) {
  return SetReadOnly(windows_path, false);
}

// Sets the last-access and last-write times (the creation time cannot be set
// on the host and is left alone).
FileStatus SetFileTimes(const std::string& windows_path, int64_t access_time, int64_t write_time);

}  // namespace tovrik::platform
