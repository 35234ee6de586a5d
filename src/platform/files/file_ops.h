// Name-level operations: delete a file, move or rename a file or directory,
// create and remove directories. Paths are Windows-form physical paths,
// resolved ignoring letter case; new names keep the case they were given.
//
// Thread rules: stateless apart from the drive map and the share table; any
// thread.
#pragma once

#include <string>

#include "platform/files/file_status.h"

namespace tovrik::platform {

// Deletes a file (not a directory: kIsDirectory). A read-only file is
// kAccessDenied (clear the attribute first); a file the server holds open
// without delete sharing is kSharingViolation.
FileStatus DeleteFile(const std::string& windows_path);

// Moves or renames a file or directory. The destination must not exist
// (kExists, also when it exists in another letter case) unless it names the
// source itself: then only the letter case changes ("a.txt" -> "A.TXT").
// A file open without delete sharing is kSharingViolation. Files move across
// file systems by copy and delete, directories do not (kNotSameDevice).
FileStatus MoveFile(const std::string& from, const std::string& to);

// kExists when the name exists in any case; kPathNotFound when the parent
// is missing.
FileStatus CreateDirectory(const std::string& windows_path);

// kDirNotEmpty while the directory has entries; kNotDirectory for anything
// but a directory; a drive root is kAccessDenied.
FileStatus RemoveDirectory(const std::string& windows_path);

}  // namespace tovrik::platform
