// The two sources of link entries in a directory: the operator's link files
// (LinkFile, LinkFile2: one "name|target" per line) and shortcut files
// (".lnk"), listed under their name without the extension.
//
// Stateless; reads files through the platform layer. Main thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "listing/listing_settings.h"

namespace tovrik {

struct LinkLine {
  std::string name;    // at most 49 characters
  std::string target;  // as written
};

// Where a link file setting points for `directory`: a path with a drive is
// taken as it is, one starting with "\" gets the directory's drive, any
// other name lies in the directory. "" for an empty setting.
std::string LinkFilePath(const std::string& directory, const std::string& link_file);

// The lines of the directory's link files, LinkFile first, in file order;
// lines without "|" are skipped and both parts are trimmed of blanks. A
// missing or unreadable file adds nothing.
std::vector<LinkLine> ReadDirectoryLinks(const std::string& directory,
                                         const ListingSettings& settings);

// Whether the extension (after the last ".") is "lnk", ignoring case.
bool IsShortcutName(std::string_view name);

// The target of the shortcut file `path`: false unless it reads as a link
// whose target is not empty and at most 400 characters.
bool ReadShortcutTarget(const std::string& path, std::string* target);

}  // namespace tovrik
