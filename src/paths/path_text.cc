#include "paths/path_text.h"

#include "accounts/ascii_case.h"

namespace tovrik {

bool IsBlankOrTab(char c) {
  return c == ' ' || c == '\t';
}

bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string_view TrimBlanksAndTabs(std::string_view text) {
  while (!text.empty() && IsBlankOrTab(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlankOrTab(text.back())) text.remove_suffix(1);
  return text;
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiToLower(c);
  return out;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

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

std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (out.empty() || out.back() != '\\') out += '\\';
  out += name;
  return out;
}

}  // namespace tovrik
