// A link file: plain text naming links, one per line, "name | target". Lines
// without "|" are skipped; both parts are trimmed of blanks and tabs; names
// compare ignoring case and are kept to their first kMaxLinkNameLength
// characters; the first line of a name wins. Targets written in the POSIX
// form of the configuration ("/srv/data") are taken in the Windows form
// ("C:\srv\data"), like every physical path the operator writes.
//
// A plain value type; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/files/file_status.h"

namespace tovrik {

constexpr size_t kMaxLinkNameLength = 49;

class LinkTable {
 public:
  static LinkTable Parse(std::string_view text);

  // The target of the link called `name`, nullptr when there is none.
  const std::string* Find(std::string_view name) const;

 private:
  std::unordered_map<std::string, std::string> targets_;  // lower-cased name -> target
};

// Reads and parses the link file `windows_path` (opened sharing everything).
platform::FileStatus ReadLinkTable(const std::string& windows_path, LinkTable* out);

}  // namespace tovrik
