#include "util/trim.h"

namespace tovrik {

std::string_view TrimBlanks(std::string_view text) {
  return TrimAny(text, " \t");
}

std::string_view TrimAny(std::string_view text, std::string_view drop) {
  const size_t first = text.find_first_not_of(drop);
  if (first == std::string_view::npos) return text.substr(text.size());
  return text.substr(first, text.find_last_not_of(drop) - first + 1);
}

}  // namespace tovrik
