#include "paths/client_view_path.h"

#include "paths/path_text.h"
#include "util/ascii_case.h"

namespace tovrik {

namespace {

// The part of `physical` shown under relative paths. A drive-root home
// shows "C:\pub" as "\pub": the root's "\" is the separator that follows the
// home directory.
std::string_view RelativePart(std::string_view physical, std::string_view home_dir) {
  if (!IsSameOrInside(physical, home_dir)) return physical;
  std::string_view rest = physical.substr(WithoutTrailingSeparators(home_dir).size());
  return rest.empty() ? std::string_view("\\") : rest;
}

}  // namespace

std::string ClientViewPath(std::string_view physical, std::string_view home_dir, bool rel_paths,
                           bool lower_case) {
  const std::string_view shown = rel_paths ? RelativePart(physical, home_dir) : physical;
  std::string view;
  view.reserve(shown.size() + 1);
  if (shown.size() >= 3 && HasDriveLetter(shown) && shown[2] == '\\') view += '/';
  for (char c : shown) view += c == '\\' ? '/' : c;
  return lower_case ? FoldCase(view) : view;
}

}  // namespace tovrik
