// Windows-form physical paths to host paths, ignoring letter case the way
// the server's Windows model expects: each component is tried with its exact
// case first (one stat), and only when that name is missing is its parent
// directory scanned for a name equal ignoring (ASCII) case. A path whose
// components all exist with the given case therefore costs a single stat.
//
// When several names in one directory differ only in case, the exact one wins;
// failing that, the smallest in byte order, so the choice is stable.
//
// Thread rules: stateless apart from the drive map; any thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files/file_status.h"
#include "platform/files/windows_path.h"

namespace tovrik::platform {

struct ResolvedPath {
  // Drive and components with the case found on disk; a missing last
  // component keeps the case it was given (that is the name to create).
  WindowsPath windows;
  std::string host;     // the host path of `windows`
  bool exists = false;  // whether the last component exists (a drive root does)
};

// kOk with exists == false when everything but the last component exists;
// kPathNotFound when a directory on the way is missing or is no directory, or
// the drive is unmapped; kInvalidName for text not in the Windows form.
FileStatus ResolveHostPath(const std::string& windows_path, ResolvedPath* out);

// As ResolveHostPath, but a missing last component is kNotFound.
FileStatus ResolveExisting(const std::string& windows_path, ResolvedPath* out);

// Whether paths may lead through symbolic links of the host (GLOBAL
// FollowSymbolicLinks; on by default). When off, ResolveHostPath answers
// kAccessDenied for a path that reaches anything through a link: a link in
// an FTP tree then leads nowhere, wherever it points, so users stay inside
// the directories their rules name. The paths the operator configures must
// then be free of links too. Process-wide; any thread.
void SetSymbolicLinksFollowed(bool follow);
bool SymbolicLinksFollowed();

// How many directory scans case-insensitive look-ups have made in this
// process; lets tests and diagnostics see that exact names cost none.
uint64_t DirectoryScanCount();

// The Windows form of an existing path with every component in the case the
// file system reports ("c:\SRV\Ftp" -> "C:\srv\ftp"); the drive letter comes
// back upper case. Used where a current directory is taken over (CWD).
FileStatus ReportedCasePath(const std::string& windows_path, std::string* out);

}  // namespace tovrik::platform
