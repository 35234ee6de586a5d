// Letter case as the configuration file, the FTP protocol and the server's
// file names use it: ASCII letters only, whatever the process locale, and
// every other byte left as it is.
//
// Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace tovrik {

constexpr bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
constexpr char AsciiToLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char AsciiToUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// `text` in ASCII lower case (the folded form names are compared and keyed
// by).
std::string FoldCase(std::string_view text);
// `text` in ASCII upper case (user names, command words, device names).
std::string UpperCase(std::string_view text);

bool EqualsIgnoringCase(std::string_view a, std::string_view b);
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);

// An order for sorting names: by their folded bytes, taken as unsigned; a
// name that is a prefix of another comes first; two names that fold alike
// are ordered by their own bytes, so the order is total and stable across
// runs ("a" < "B" < "b" < "c").
bool LessIgnoringCase(std::string_view a, std::string_view b);

}  // namespace tovrik
