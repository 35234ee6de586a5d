// ExpandVariables: replaces the text variables ("%time", "%Name", ...) of an
// operator-written or string-table text by this session's and the server's
// values, for the sign-on and sign-off lines, message files, event hook
// replies and the STAT and ratio/quota lines.
//
// A "%" is followed by a variable when the text after it begins with one of
// the names of variable_table.h, compared ignoring case in table order; the
// name may run straight on into ordinary letters ("%timeout" is the time and
// "out"). Anything else keeps the "%" and the character after it, so "%%",
// "%s" or a "%" at the very end come out as they went in; a text is never
// used as a printf format.
//
// Main thread only (the values read the server state).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "session/messages/variable_source.h"

namespace tovrik {

// The longest expanded text; whatever would follow is left out.
inline constexpr size_t kExpandedTextMax = 511;

std::string ExpandVariables(std::string_view text, const VariableSource& source);

}  // namespace tovrik
