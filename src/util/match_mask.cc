#include "util/match_mask.h"

#include <cstddef>

#include "util/ascii_case.h"

namespace tovrik {

namespace {

bool SameChar(char a, char b) {
  return AsciiToLower(a) == AsciiToLower(b);
}

// A name that starts with "." (a hidden file) is never matched by a "?" in
// that first place, so "?profile" leaves ".profile" alone.
bool QuestionMatches(std::string_view name, size_t n) {
  return n < name.size() && !(n == 0 && name[0] == '.');
}

// Consumes the run of "*" and "?" that starts at mask[m] and the name text it
// stands for. Returns false when the name cannot satisfy it; otherwise leaves
// `n` and `m` after the consumed text.
bool MatchStarRun(std::string_view name, std::string_view mask, size_t& n, size_t& m) {
  for (; m < mask.size() && (mask[m] == '*' || mask[m] == '?'); ++m) {
    if (mask[m] == '*') continue;
    if (!QuestionMatches(name, n)) return false;
    ++n;
  }
  if (m == mask.size()) {
    n = name.size();
    return true;
  }
  // No backtracking: commit to the first occurrence of the next character.
  for (; n < name.size(); ++n) {
    if (SameChar(name[n], mask[m])) {
      ++n;
      ++m;
      return true;
    }
  }
  return false;
}

}  // namespace

bool MatchMask(std::string_view name, std::string_view mask) {
  if (mask == "*" || mask == "*.*") return true;
  size_t n = 0;
  size_t m = 0;
  while (m < mask.size()) {
    const char c = mask[m];
    if (c == '*') {
      if (!MatchStarRun(name, mask, n, m)) return false;
      continue;
    }
    if (c == '?') {
      if (!QuestionMatches(name, n)) return false;
    } else if (n == name.size() || !SameChar(c, name[n])) {
      return false;
    }
    ++n;
    ++m;
  }
  return n == name.size();
}

}  // namespace tovrik
