// Whole-file operations for small text files that are read often and
// replaced rarely (the configuration file): identity by stat, reading the
// whole file, and atomic replacement.
//
// Stateless free functions; safe to call from any thread. They never throw.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tovrik::platform {

// What tells one version of a file from another without reading it. An
// in-place rewrite keeps device and inode but moves the modification time;
// a replacement by rename changes the inode.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t mtime_sec = 0;
  int64_t mtime_nsec = 0;

  bool operator==(const FileIdentity&) const = default;
};

enum class FileIoStatus {
  kOk,
  kMissing,  // nothing at the path (or a dangling link)
  kError,    // something is there but it is not a readable regular file
};

// Identity of the regular file at `path`, following symbolic links.
FileIoStatus StatFile(const std::string& path, FileIdentity* identity);

// Reads the whole regular file at `path`. `identity` describes the file that
// was read (taken from the open descriptor), so it never names a newer file
// than the contents.
FileIoStatus ReadWholeFile(const std::string& path, std::string* contents, FileIdentity* identity);

// False while the modification time is so recent that a later write could
// still carry the same time stamp (file systems stamp with a coarse clock).
// A cache that trusts an unchanged identity must re-check the contents of a
// file whose stamp is not settled. Compares against the real-time clock, the
// clock the kernel stamps files with, not against the process clock.
bool IsTimestampSettled(const FileIdentity& identity);

// Replaces the contents of `path` atomically: writes a temporary file in the
// same directory, flushes it to disk, renames it over the target and flushes
// the directory. A symbolic link at `path` is kept and its target replaced.
// The replacement keeps the old file's permission bits (and owner, where the
// process may set it). Refuses, without touching anything, a file that is
// read-only (owner write permission cleared, or not writable by this
// process). On failure the old file is intact and no temporary file is left.
// On success `identity` (optional) describes the new file.
bool ReplaceFileAtomically(const std::string& path, std::string_view contents,
                           FileIdentity* identity = nullptr);

}  // namespace tovrik::platform
