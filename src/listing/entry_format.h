// What every layout prints around a name: the optional inode and block
// columns, the name with its escapes, and the type indicator of F and p.
// One EntryFormat serves one directory of a listing (the block column's
// width is the directory's own).
//
// A plain value type; the client-view function it points to must outlive it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "listing/list_entry.h"
#include "listing/listing_account.h"
#include "listing/listing_options.h"
#include "listing/name_escape.h"

namespace tovrik {

struct EntryFormat {
  const ListingOptions* options = nullptr;
  NameStyle style;
  std::string permissions = "rwxrwxrwx";
  int64_t now = 0;  // for the date column's recent-or-not rule
  int block_width = 4;
  const PathMapper* client_view = nullptr;  // for link targets
};

// (size + 511) / 512, or (size + 1023) / 1024 with k.
uint32_t BlockCount(const ListingOptions& options, const ListEntry& entry);

// 4, growing to 5, 6 or 7 when a count exceeds 9999, 99999 or 999999.
int BlockWidth(const ListingOptions& options, const std::vector<ListEntry>& entries);

// "/" for a directory, "@" for a link, "" otherwise.
const char* Indicator(EntryKind kind);

// The inode column (i) and the block column (s), each with its blank.
void AppendNumberColumns(const EntryFormat& format, const ListEntry& entry, std::string* out);

// The name as printed, and with F or p its indicator.
void AppendNameAndIndicator(const EntryFormat& format, const ListEntry& entry, std::string* out);

// The physical path as the client is shown it.
std::string ShownPath(const EntryFormat& format, const std::string& physical);

}  // namespace tovrik
