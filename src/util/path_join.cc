#include "util/path_join.h"

namespace tovrik {

namespace {

std::string Join(std::string_view dir, char separator, std::string_view name) {
  std::string out;
  out.reserve(dir.size() + 1 + name.size());
  out += dir;
  if (out.empty() || out.back() != separator) out += separator;
  out += name;
  return out;
}

}  // namespace

std::string JoinPhysicalPath(std::string_view dir, std::string_view name) {
  return Join(dir, '\\', name);
}

std::string JoinHostPath(std::string_view dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  return Join(dir, '/', name);
}

}  // namespace tovrik
