#include "util/ascii_case.h"

#include <algorithm>

namespace tovrik {

std::string FoldCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiToLower(c);
  return out;
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiToUpper(c);
  return out;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiToLower(a[i]) != AsciiToLower(b[i])) return false;
  return true;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

bool LessIgnoringCase(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto folded_a = static_cast<unsigned char>(AsciiToLower(a[i]));
    const auto folded_b = static_cast<unsigned char>(AsciiToLower(b[i]));
    if (folded_a != folded_b) return folded_a < folded_b;
  }
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

}  // namespace tovrik
