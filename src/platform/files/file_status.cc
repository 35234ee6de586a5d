/*
 * Translates the file layer's status codes to log text and host errno values to status codes.
 * FileStatusName gives one fixed lower-case name per enumerator. FileStatusFromErrno folds errno
 * values into the Windows-style classes, with several values sharing one class and anything
 * unlisted becoming kIoError.
 */
#include "platform/files/file_status.h"

#include <cerrno>

namespace tovrik::platform {

// The text after the switch is reached only for a value outside the enumerators, such as one cast
// from an integer.
const char* FileStatusName(FileStatus status) {
  switch (status) {
    case FileStatus::kOk:
      return "ok";
    case FileStatus::kNotFound:
      return "not found";
    case FileStatus::kPathNotFound:
      return "path not found";
    case FileStatus::kAccessDenied:
      return "access denied";
    case FileStatus::kSharingViolation:
      return "sharing violation";
    case FileStatus::kDiskFull:
      return "disk full";
    case FileStatus::kExists:
      return "exists";
    case FileStatus::kIsDirectory:
      return "is a directory";
    case FileStatus::kNotDirectory:
      return "not a directory";
    case FileStatus::kDirNotEmpty:
      return "directory not empty";
    case FileStatus::kInvalidName:
      return "invalid name";
    case FileStatus::kNameTooLong:
      return "name too long";
    case FileStatus::kNotSameDevice:
      return "not same device";
    case FileStatus::kTooManyOpenFiles:
      return "too many open files";
    case FileStatus::kBadHandle:
      return "bad handle";
    case FileStatus::kInvalidArgument:
      return "invalid argument";
    case FileStatus::kNoMoreFiles:
      return "no more files";
    case FileStatus::kIoError:
      return "i/o error";
  }
  return "unknown";
}

// 0 maps to kOk, so passing errno after a call that set no error reads as success.
FileStatus FileStatusFromErrno(int err) {
  switch (err) {
    case 0:
      return FileStatus::kOk;
    case ENOENT:
      return FileStatus::kNotFound;
    case ENOTDIR:
      // A component on the way that is not a directory is what Windows reports as path not found.
      return FileStatus::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return FileStatus::kAccessDenied;
    case ETXTBSY:
    // A busy executable or mount point reads as a sharing violation.
    case EBUSY:
      return FileStatus::kSharingViolation;
    case ENOSPC:
    case EDQUOT:
    // A file-size limit is grouped with a full disk.
    case EFBIG:
      return FileStatus::kDiskFull;
    case EEXIST:
      return FileStatus::kExists;
    case EISDIR:
      return FileStatus::kIsDirectory;
    case ENOTEMPTY:
      return FileStatus::kDirNotEmpty;
    case ENAMETOOLONG:
      return FileStatus::kNameTooLong;
    case EXDEV:
      return FileStatus::kNotSameDevice;
    case EMFILE:
    case ENFILE:
      return FileStatus::kTooManyOpenFiles;
    case EBADF:
      return FileStatus::kBadHandle;
    case EINVAL:
    case ESPIPE:
      return FileStatus::kInvalidArgument;
    // A missing device behind a special file is reported as not found.
    case ENXIO:
    case ENODEV:
      return FileStatus::kNotFound;
    // Too many links on the way counts as path not found.
    case ELOOP:
      return FileStatus::kPathNotFound;
    default:
      return FileStatus::kIoError;
  }
}

}  // namespace tovrik::platform
