// Letter case as the configuration file and the FTP protocol use it: ASCII
// only, whatever the locale.
#pragma once

#include <algorithm>
#include <string_view>

#include "config/ini_text.h"

namespace tovrik {

inline char AsciiToLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
inline char AsciiToUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace tovrik
