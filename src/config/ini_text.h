// Small text helpers shared by the INI layer: blank trimming and ASCII
// case folding, the rules by which names and words compare in the file.
// Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace tovrik {

// Without leading and trailing blanks and tabs.
std::string_view TrimBlanks(std::string_view text);
// ASCII lower case; other bytes unchanged.
std::string FoldCase(std::string_view text);
// ASCII upper case (user names, command words).
std::string UpperCase(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace tovrik
