// One name of a directory as the listing shows it.
//
// A plain value type.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files/file_info.h"

namespace tovrik {

enum class EntryKind { kRegular, kDirectory, kLink, kOther };

struct ListEntry {
  // The date shown for links and for times the file system cannot give
  // (1980-01-01 05:00 UTC).
  static constexpr int64_t kUnknownTime = 315550800;

  std::string name;  // as shown: lower-cased with LowerCaseFileDir, ".lnk" cut
  std::string path;  // the physical path asked about: directory, "\", name
  EntryKind kind = EntryKind::kOther;
  bool hidden = false;
  uint64_t size = 0;  // 0 for links
  int64_t access_time = kUnknownTime;
  int64_t write_time = kUnknownTime;
  int64_t creation_time = kUnknownTime;
  uint64_t device = 0;  // the file's identity on the host; 0 for links
  uint64_t inode = 0;
  // Links only: the physical target, and what is there (kOther when nothing).
  std::string link_target;
  EntryKind target_kind = EntryKind::kOther;
  platform::FileInfo target_info;

  bool is_directory() const { return kind == EntryKind::kDirectory; }
  bool is_link() const { return kind == EntryKind::kLink; }
  bool is_dot_or_dot_dot() const { return name == "." || name == ".."; }
};

}  // namespace tovrik
