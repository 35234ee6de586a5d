/*
 * Gives the default free-space answer for the drive that holds the session's current directory.
 */
#include "session/messages/variable_source.h"

#include "platform/files/disk_space.h"
#include "util/ascii_case.h"

namespace tovrik {

uint64_t VariableSource::CurrentDriveFreeBytes() const {
  const std::string_view dir = CurrentDirectory();
  if (dir.empty()) return 0;
  // The root is the upper-cased first character plus ":\"; an empty directory or a failed query
  // gives 0.
  const std::string root{AsciiToUpper(dir[0]), ':', '\\'};
  platform::DiskSpace space;
  if (platform::GetDiskSpace(root, &space) != platform::FileStatus::kOk) return 0;
  return space.free_bytes;
}

}  // namespace tovrik
