// Status codes of the file layer. They follow the Windows error classes the
// server's replies are written for (file not found, path not found, access
// denied, sharing violation, disk full ...), so a caller maps each one to a
// reply without knowing which host call failed.
//
// Thread rules: pure functions, any thread.
#pragma once

namespace tovrik::platform {

enum class FileStatus {
  kOk = 0,
  kNotFound,          // the last component does not exist
  kPathNotFound,      // a directory on the way is missing or no directory, or no such drive
  kAccessDenied,      // permissions, or the read-only attribute forbids the change
  kSharingViolation,  // another open of the server's own conflicts (share modes)
  kDiskFull,          // no space left, or a size limit was hit
  kExists,            // the name exists already (in any letter case)
  kIsDirectory,       // a file operation named a directory
  kNotDirectory,      // a directory operation named something else
  kDirNotEmpty,       // removing a directory that still has entries
  kInvalidName,       // malformed path, or a name Windows could not create
  kNameTooLong,
  kNotSameDevice,  // a directory cannot move to another file system
  kTooManyOpenFiles,
  kBadHandle,        // the operation needs an open file
  kInvalidArgument,  // e.g. a negative seek, or a directory moved into itself
  kNoMoreFiles,      // a directory search is exhausted
  kIoError,          // anything else the host reports
};

// A stable lower-case name for logs and test output ("sharing violation").
const char* FileStatusName(FileStatus status);

// The status for a host errno value; unknown values become kIoError.
FileStatus FileStatusFromErrno(int err);

}  // namespace tovrik::platform
