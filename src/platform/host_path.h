// Plain host-path checks for files the process itself manages outside the
// FTP tree (the configuration file and its lock file). Paths are host paths
// ("/etc/tovrik/TOVRIK.INI"), not the drive-letter form of the FTP tree.
//
// Stateless free functions; safe from any thread. They never throw.
#pragma once

#include <string>

namespace tovrik::platform {

enum class HostPathKind {
  kMissing,  // nothing there, a dangling link, or a directory on the way is missing
  kRegular,  // a regular file (links followed)
  kDirectory,
  kOther,  // a device, a pipe, a socket, or something that cannot be examined
};

HostPathKind GetHostPathKind(const std::string& path);

// Creates `path` as a new empty file (mode 0644 before the umask). Never
// opens or truncates anything that already exists. False when the file
// could not be created.
bool CreateEmptyHostFile(const std::string& path);

// The absolute path of an existing file with every link, "." and ".."
// resolved; "" when it cannot be resolved.
std::string CanonicalHostPath(const std::string& path);

}  // namespace tovrik::platform
