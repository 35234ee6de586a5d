// Letter case as the configuration file and the FTP protocol use it: ASCII
// only, whatever the locale.
#pragma once

#include <algorithm>
#include <string_view>

namespace tovrik {

inline char AsciiToLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
inline char AsciiToUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, {}, AsciiToLower, AsciiToLower);
}

}  // namespace tovrik
