// Drive letters of the server's physical paths and the host directories they
// stand for. Drive C is the host root "/" unless the map names C; any other
// letter exists only when mapped (the [DRIVES] section, read elsewhere).
//
// Thread rules: the map is process-wide and guarded by a mutex; every
// function may be called from any thread (the directory watcher converts
// paths too).
#pragma once

#include <map>
#include <string>

#include "platform/files/file_status.h"
#include "platform/files/windows_path.h"

namespace tovrik::platform {

// Replaces the whole map. Letters are read ignoring case; each directory must
// be an absolute host path (trailing "/" and "." components are dropped). On a
// bad entry nothing changes and kInvalidArgument is returned.
FileStatus SetDriveMap(const std::map<char, std::string>& drives);

// The map in force, C included.
std::map<char, std::string> GetDriveMap();

// The host directory of `drive` (either case); "" when the letter is unmapped.
std::string DriveRoot(char drive);

// Lexical conversion, no look-ups and no case changes: "C:\srv\ftp" ->
// "/srv/ftp". kPathNotFound for an unmapped drive, kInvalidName for a path that
// is not in the Windows form.
FileStatus WindowsToHostPath(const std::string& windows_path, std::string* host_path);

// The host path of parsed parts (kPathNotFound for an unmapped drive).
FileStatus HostPathOf(const WindowsPath& path, std::string* host_path);

// The reverse: the drive whose host directory is the longest prefix of
// `host_path` (an absolute host path) names it. kPathNotFound when no drive
// covers it, kInvalidName when a component holds a "\" and so has no Windows
// form.
FileStatus HostToWindowsPath(const std::string& host_path, std::string* windows_path);

}  // namespace tovrik::platform
