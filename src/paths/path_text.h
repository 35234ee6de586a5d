// Small text operations on physical paths in the Windows form ("C:\ftp\pub")
// shared by resolution, the client view and the access rules. Every
// comparison ignores ASCII letter case, as names do on the server.
//
// Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

#include "util/ascii_case.h"
#include "util/path_join.h"
#include "util/trim.h"

namespace tovrik {

// Whether `text` begins with a drive letter and a colon ("C:", "d:xyz").
bool HasDriveLetter(std::string_view text);

// `path` without its trailing "\" characters ("C:\" -> "C:").
std::string_view WithoutTrailingSeparators(std::string_view path);

// Whether `path` is the directory `dir` or lies somewhere inside it. A
// trailing "\" of `dir` (a drive root) is not part of the comparison, and
// "C:\ftpx" is not inside "C:\ftp".
bool IsSameOrInside(std::string_view path, std::string_view dir);

// The directory holding `path`: cut at its last "\", keeping that "\" when
// it is the root's ("C:\a" -> "C:\", "\a" -> "\"). Empty for a text without
// any "\".
std::string_view ParentPath(std::string_view path);

// The text after the last "\" (all of `path` when there is none).
std::string_view LastComponent(std::string_view path);

}  // namespace tovrik
