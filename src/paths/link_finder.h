// Finds the links a resolved path runs into: shortcut files ("name.lnk") and
// the entries of the global link files (LinkFile, LinkFile2; link_table.h).
//
// Only names that are not existing directories are looked up. A name that
// exists as a file is taken as that file: a shortcut or link of the same name
// never hides it, and paths that exist cost stat calls only, never directory
// scans.
//
// A LinkFinder serves one resolution (the links of one command): it keeps
// every link file it read, so a link file is read at most once however many
// names and passes need it. It holds a reference to the context, which must
// outlive it. Main thread, one resolution at a time.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "paths/link_table.h"
#include "paths/path_context.h"

namespace tovrik {

// Longest shortcut target taken; longer ones are not links.
constexpr size_t kMaxShortcutTargetLength = 400;

class LinkFinder {
 public:
  explicit LinkFinder(const PathContext& ctx) : ctx_(ctx) {}

  // The target of the link named `name` in directory `dir`: first the
  // shortcut `dir`\`name`.lnk, then the link files in order. `dir_exists`
  // tells whether `dir` is an existing directory; when it is not, only link
  // files named with a drive or from a root ("\links.txt") can hold the
  // link, so nothing else is looked at.
  bool FindLink(const std::string& dir, std::string_view name, bool dir_exists,
                std::string* target);

  // Looks for the first link on the way of the physical `path` (from the
  // left, among the names that are not existing directories). On a find,
  // `*expanded` is the link's target (without a trailing "\" or "/")
  // followed by the rest of `path` after the link's name.
  bool ExpandFirstLink(const std::string& path, std::string* expanded);

 private:
  bool FindShortcut(const std::string& dir, std::string_view name, std::string* target);
  bool FindInLinkFile(const std::string& file, const std::string& dir, std::string_view name,
                      bool dir_exists, std::string* target);
  const LinkTable* Table(const std::string& windows_path);

  const PathContext& ctx_;
  std::map<std::string, std::optional<LinkTable>> tables_;  // by lower-cased path
};

}  // namespace tovrik
