#include "console/web/embedded_files.h"

#include <algorithm>

namespace tovrik {

const EmbeddedFile* FindEmbeddedFile(std::span<const EmbeddedFile> files, std::string_view path) {
  auto it = std::lower_bound(files.begin(), files.end(), path,
                             [](const EmbeddedFile& f, std::string_view p) { return f.path < p; });
  return it != files.end() && it->path == path ? &*it : nullptr;
}

}  // namespace tovrik
