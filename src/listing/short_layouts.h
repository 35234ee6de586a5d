// The layouts that print names only: one per line, columns filled downwards
// (C), columns filled across (x) and comma-separated (m). Column layouts
// give every column the widest entry's width plus 2 and pad with tabs of 8
// where a tab does not overshoot the next column.
//
// Pure functions; main thread (names print under the process locale).
#pragma once

#include <string>
#include <vector>

#include "listing/entry_format.h"

namespace tovrik {

// Appends the entries of one directory in `format.options->layout`, which
// must not be the long layout. Nothing at all for no entries.
void AppendShortLayout(const EntryFormat& format, const std::vector<ListEntry>& entries,
                       std::string* out);

}  // namespace tovrik
