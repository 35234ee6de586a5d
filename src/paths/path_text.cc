#include "paths/path_text.h"
#include "util/ascii_case.h"

namespace tovrik {

bool HasDriveLetter(std::string_view text) {
  return text.size() >= 2 && IsAsciiLetter(text[0]) && text[1] == ':';
}

std::string_view WithoutTrailingSeparators(std::string_view path) {
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return path;
}

bool IsSameOrInside(std::string_view path, std::string_view dir) {
  dir = WithoutTrailingSeparators(dir);
  if (!StartsWithIgnoringCase(path, dir)) return false;
  std::string_view rest = path.substr(dir.size());
  return rest.empty() || rest.front() == '\\';
}

std::string_view ParentPath(std::string_view path) {
  const size_t cut = path.rfind('\\');
  if (cut == std::string_view::npos) return {};
  const bool root_separator = cut == 0 || (cut == 2 && HasDriveLetter(path));
  return path.substr(0, root_separator ? cut + 1 : cut);
}

std::string_view LastComponent(std::string_view path) {
  const size_t cut = path.rfind('\\');
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace tovrik
