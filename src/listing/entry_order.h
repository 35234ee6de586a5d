// What the listing options keep of a directory's visible entries, and in
// which order they are shown.
//
// Names compare with the C library's strcoll under the process locale
// (case-sensitive); each name is transformed once (strxfrm), so a sort of n
// names costs n transformations and n log n byte comparisons. Time and size
// sorts compare the numbers only and keep the collection order among equal
// keys.
//
// Stateless; any thread that owns the process locale's use.
#pragma once

#include <vector>

#include "listing/list_entry.h"
#include "listing/listing_options.h"

namespace tovrik {

// Drops, in this order: anything but regular files with e; names matching
// an ignore pattern; names beginning with "." unless a (with A all but "."
// and "..").
void FilterEntries(const ListingOptions& options, std::vector<ListEntry>* entries);

void SortEntries(const ListingOptions& options, std::vector<ListEntry>* entries);

// The time shown and sorted on (write, creation or access time).
int64_t SelectedTime(const ListingOptions& options, const ListEntry& entry);

}  // namespace tovrik
