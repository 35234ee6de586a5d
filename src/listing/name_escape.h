// How a name is printed: with b (or Q) blanks, quotes, backslashes and
// control characters are escaped and anything that is neither a letter, a
// digit, punctuation nor a blank becomes a three-digit octal escape; with q
// those characters become "?"; Q also encloses the name in double quotes.
// The printed width of a name is the length of the text returned.
//
// Pure functions; character classes follow the process locale.
#pragma once

#include <string>
#include <string_view>

#include "listing/listing_options.h"

namespace tovrik {

struct NameStyle {
  bool escape = false;
  bool question = false;
  bool quote = false;
};

NameStyle NameStyleOf(const ListingOptions& options);

// Appends `name` as printed to `out`.
void AppendName(std::string_view name, NameStyle style, std::string* out);

}  // namespace tovrik
