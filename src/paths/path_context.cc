#include "paths/path_context.h"

#include <utility>

namespace tovrik {

PathContext MakePathContext(std::string home_dir, std::string current_dir, bool rel_paths,
                            const GlobalSettings& globals) {
  PathContext ctx;
  ctx.home_dir = std::move(home_dir);
  ctx.current_dir = std::move(current_dir);
  ctx.rel_paths = rel_paths;
  ctx.lower_case = globals.lower_case_file_dir;
  ctx.link_file = globals.link_file;
  ctx.link_file2 = globals.link_file2;
  return ctx;
}

}  // namespace tovrik
