// Target paths of shell link files (".lnk"), read from the published Shell
// Link binary format: the header, an optional item ID list (skipped) and the
// LinkInfo structure, whose local base path followed by its common path suffix
// is the target. Nothing else of a link is read. Strings are taken as the
// bytes stored (the system code page of the machine that wrote the link).
//
// Thread rules: stateless; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/files/file_status.h"

namespace tovrik::platform {

// Links are small; anything longer is not read past this.
constexpr size_t kMaxShellLinkBytes = 1 << 20;

// The target of the link held in `bytes`; false when the bytes are not a
// well-formed link or the link has no local target (only a network one).
// A "\" is put between base path and suffix when neither side has one.
bool ParseShellLinkTarget(std::string_view bytes, std::string* target);

// Reads the link file `windows_path` (opened sharing everything) and parses
// it: kInvalidArgument when it is no readable link.
FileStatus ReadShellLinkTarget(const std::string& windows_path, std::string* target);

}  // namespace tovrik::platform
