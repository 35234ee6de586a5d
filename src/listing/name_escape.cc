/*
 * Prints one name under a NameStyle. With escape set, blank, double quote, backslash and five
 * control characters get the named backslash forms from the table, and any other character that is
 * not alphanumeric or punctuation becomes an octal escape. With only question set, those
 * characters become "?". Quote wraps the result in double quotes either way.
 */
#include "listing/name_escape.h"

#include <cctype>
#include <cstdio>

namespace tovrik {

namespace {

struct NamedEscape {
  char c;
  const char* text;
};

constexpr NamedEscape kNamedEscapes[] = {
    {' ', "\\ "},  {'"', "\\\""}, {'\\', "\\\\"}, {'\b', "\\b"},
    {'\t', "\\t"}, {'\n', "\\n"}, {'\f', "\\f"},  {'\r', "\\r"},
};

const char* NamedEscapeOf(char c) {
  for (const NamedEscape& e : kNamedEscapes) {
    if (e.c == c) return e.text;
  }
  return nullptr;
}

bool Printable(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return std::isalnum(u) || std::ispunct(u) || u == ' ';
}

void AppendEscaped(char c, std::string* out) {
  if (const char* named = NamedEscapeOf(c)) {
    out->append(named);
  } else if (!Printable(c)) {
    char octal[8];
    // Three octal digits cover every byte: 0x7F gives "\177" and 0xFF gives "\377". That is four
    // characters plus the terminator, inside the 8-byte buffer.
    std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned char>(c));
    out->append(octal);
  } else {
    out->push_back(c);
  }
}

}  // namespace

NameStyle NameStyleOf(const ListingOptions& options) {
  return {options.escape, options.question, options.quote};
}

void AppendName(std::string_view name, NameStyle style, std::string* out) {
  if (style.quote) out->push_back('"');
  for (char c : name) {
    // Escape is tested first, so question has no effect when both are set.
    if (style.escape) {
      AppendEscaped(c, out);
    } else if (style.question && !Printable(c)) {
      out->push_back('?');
    } else {
      out->push_back(c);
    }
  }
  if (style.quote) out->push_back('"');
}

}  // namespace tovrik
