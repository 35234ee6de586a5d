// Wildcard search of one directory, in the manner of the Windows search the
// server was written for: "." and ".." come first (except at a drive root,
// where Windows has neither), then the directory's entries in name order
// ignoring case. The mask is the last component of the search path; which
// names it admits is decided by the matcher the caller passes (the server's
// own MatchMask), applied to every name, "." and ".." included.
//
// Names are read when the search starts; attributes are read as each entry is
// returned, and an entry that vanished in between is skipped. A symbolic link
// is reported as what it points to; a dangling one as FileKind::kOther.
//
// Ownership: holds a descriptor of the directory until destroyed or started
// again. Thread rules: one thread at a time per object.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/files/file_info.h"
#include "platform/files/file_status.h"

namespace tovrik::platform {

struct DirEntry {
  std::string name;
  FileInfo info;
};

class DirectorySearch {
 public:
  using MaskMatcher = std::function<bool(const std::string& name, const std::string& mask)>;

  DirectorySearch() = default;
  ~DirectorySearch();
  DirectorySearch(const DirectorySearch&) = delete;
  DirectorySearch& operator=(const DirectorySearch&) = delete;

  // `search_path` is a directory, "\" and a mask ("C:\pub\*.txt"); the
  // directory is resolved ignoring case. An empty matcher admits every name.
  // kPathNotFound when the directory does not exist or is no directory.
  FileStatus Start(const std::string& search_path, MaskMatcher matcher);

  // The next entry, or kNoMoreFiles.
  FileStatus Next(DirEntry* entry);

 private:
  void Reset();

  int dir_fd_ = -1;
  std::vector<std::string> names_;
  size_t next_ = 0;
};

}  // namespace tovrik::platform
