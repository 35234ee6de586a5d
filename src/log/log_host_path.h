// Where the log's Windows-form file names (log file, IP log) live on the
// host. Pure apart from file-system look-ups; main thread.
#pragma once

#include <string>

namespace tovrik {

// The host path of `windows_path`:
//   "X:\dir\name"  through the drive map, each existing component matched
//                  ignoring case; a directory that does not exist yet is
//                  taken as written;
//   "\dir\name"    the same on drive C;
//   "dir\name"     relative to the working directory.
// "" for an empty name or an unmapped drive, so writing to it fails and is
// reported like any other unwritable log file.
std::string LogHostPath(const std::string& windows_path);

}  // namespace tovrik
