// The Windows form of physical paths ("C:\srv\ftp\pub") taken apart into a
// drive letter and clean components, and the rule for names Windows could
// create.
//
// Thread rules: pure functions, any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_status.h"
#include "util/ascii_case.h"

namespace tovrik::platform {

struct WindowsPath {
  char drive = 0;                       // upper case 'A'..'Z'
  std::vector<std::string> components;  // empty for the drive root
};

// Parses "X:", "X:\" or "X:\a\b" ('/' also separates, as on Windows). Empty
// components and "." are dropped and ".." removes the component before it,
// stopping at the drive root, so no path leaves its drive. Anything without a
// drive ("\a", "a\b", UNC names, "X:name") and text holding a NUL is
// kInvalidName.
FileStatus ParseWindowsPath(std::string_view text, WindowsPath* out);

// "X:\a\b" from the parts ("X:\" for the root).
std::string FormatWindowsPath(const WindowsPath& path);

// Whether `name` may be given to a new file or directory: not empty, not "."
// or "..", and free of control characters and of <>:"/\|?* , which Windows
// reserves for drives, devices, separators and search masks.
bool IsCreatableName(std::string_view name);

}  // namespace tovrik::platform
