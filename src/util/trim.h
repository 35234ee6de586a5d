// Cutting blanks off the ends of a text: configuration values, command
// arguments and the names of link files are all read this way.
//
// Pure functions; any thread.
#pragma once

#include <string_view>

namespace tovrik {

// A blank: a space or a tab.
constexpr bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// `text` without its leading and trailing blanks.
std::string_view TrimBlanks(std::string_view text);

// `text` without the leading and trailing characters that `drop` holds.
std::string_view TrimAny(std::string_view text, std::string_view drop);

}  // namespace tovrik
